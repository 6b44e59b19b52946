/*
 * Sends each line to the game's debug log and the engine's log from the main thread only. Lines
 * from other threads go into a mutex-guarded queue, which PumpLog empties every frame once
 * InstallLogPump has run, or before the next main-thread line.
 */
#include "quorl/services/ServiceLog.h"

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/FrameHooks.h"
#include "engine/core/LogSink.h"
#include "qn/log/QNDebug.h"

namespace Quorl::Services
{

namespace
{

// Static initialisation runs on the process's main thread.
const std::thread::id mainThread = std::this_thread::get_id();

std::mutex pendingMutex;
std::vector<std::pair<Engine::Log::Level, std::string>> pending;

void Write(Engine::Log::Level level, const std::string& text)
{
    if (level == Engine::Log::Level::Error)
        QN::QNDebug::LogError(text);
    else
        QN::QNDebug::Log(text);
    Engine::Log::Write(level, text);
}

void WriteLine(Engine::Log::Level level, std::string_view message)
{
    if (std::this_thread::get_id() != mainThread)
    {
        std::lock_guard lock(pendingMutex);
        pending.emplace_back(level, std::string(message));
        return;
    }
    // Lines already queued are older than this one and so go first.
    PumpLog();
    Write(level, std::string(message));
}

} // namespace

void Log(std::string_view message)
{
    WriteLine(Engine::Log::Level::Info, message);
}

void LogError(std::string_view message)
{
    WriteLine(Engine::Log::Level::Error, message);
}

void PumpLog()
{
    if (std::this_thread::get_id() != mainThread)
        return;
    std::vector<std::pair<Engine::Log::Level, std::string>> lines;
    {
        // The lock covers only the swap. Writing happens outside it, as a log call made during a
        // write would lock the non-recursive mutex again.
        std::lock_guard lock(pendingMutex);
        lines.swap(pending);
    }
    for (const auto& [level, text] : lines)
        Write(level, text);
}

void InstallLogPump()
{
    Engine::FrameHooks::Add(Engine::FramePhase::BeforeUpdate, [] { PumpLog(); });
}

} // namespace Quorl::Services
