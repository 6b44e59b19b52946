#pragma once
// Helpers for the analytics tests: a fresh database folder per test, log
// capture (lines of other threads included) and scripted SDKs.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/LogSink.h"
#include "qn/config/BasicConfig.h"
#include "quorl/services/ServiceLog.h"
#include "quorl/services/analytics/EventAnalyticsSdk.h"
#include "tests/engine/core/TempFolder.h"

namespace Quorl::Testing
{

using Engine::Testing::TempFolder;

// Error lines written while it lives (after pumping lines of other threads).
// A BasicConfig (debug mode off) is in place meanwhile, so the debug log's
// look-up of a config these tests have no content for adds no lines.
class ErrorLines
{
public:
    ErrorLines()
    {
        QN::BasicConfig::SetInstance(std::make_shared<QN::BasicConfig>());
        id = Engine::Log::AddListener(
            [this](Engine::Log::Level level, std::string_view text)
            {
                if (level == Engine::Log::Level::Error)
                    lines.emplace_back(text);
            });
    }
    ~ErrorLines()
    {
        Engine::Log::RemoveListener(id);
        QN::BasicConfig::SetInstance(nullptr);
    }
    const std::vector<std::string>& Lines()
    {
        Services::PumpLog();
        return lines;
    }

private:
    Engine::Log::ListenerId id = 0;
    std::vector<std::string> lines;
};

// An event-analytics SDK whose check completes on its own thread with the
// status it is given; records what it was asked to log.
class FakeEventSdk : public Services::EventAnalyticsSdk
{
public:
    Services::DependencyStatus Status = Services::DependencyStatus::Available;
    bool ThrowOnAppOpen = false;
    bool ThrowOnEvents = false;
    std::thread::id CheckThread;

    ~FakeEventSdk() override
    {
        if (check.joinable())
            check.join();
    }
    std::string Name() const override { return "FakeEvents"; }
    void CheckAndFixDependenciesAsync(std::function<void(Services::DependencyStatus)> continuation) override
    {
        check = std::thread(
            [this, continuation]
            {
                CheckThread = std::this_thread::get_id();
                continuation(Status);
            });
    }
    void Join()
    {
        if (check.joinable())
            check.join();
    }
    void LogEvent(const std::string& name) override
    {
        if (ThrowOnAppOpen)
            throw std::runtime_error("app-open rejected");
        Record(name);
    }
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override
    {
        if (ThrowOnEvents)
            throw std::runtime_error("event rejected");
        Record(name + "/" + parameter + "/" + value);
    }
    std::vector<std::string> Logged()
    {
        std::lock_guard lock(mutex);
        return logged;
    }

private:
    void Record(std::string line)
    {
        std::lock_guard lock(mutex);
        logged.push_back(std::move(line));
    }
    std::thread check;
    std::mutex mutex;
    std::vector<std::string> logged;
};

} // namespace Quorl::Testing
