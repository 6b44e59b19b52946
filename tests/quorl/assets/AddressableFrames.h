/*
 * Gives tests a frame loop over an initialized addressable system, plus a recorder of engine log
 * lines. AddressableFrames hooks the web request poll before it initializes the catalogue, so
 * transfers advance as the test steps frames, and it shuts the system down when destroyed.
 * LogCapture works on its own and answers queries about the lines logged during its lifetime.
 */
#pragma once
// Headless frames with the addressable system reading a test catalogue: web
// requests are polled every frame (as the net module does in the game) and
// the engine log is captured.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/addressables/Addressables.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/LogSink.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/net/WebRequest.h"

namespace Quorl::Testing
{

inline void PollWebRequestsEveryFrame()
{
    // The static's initializer runs once per process, so building many AddressableFrames still
    // adds a single hook.
    static const bool hooked =
        (Engine::FrameHooks::Add(
             Engine::FramePhase::BeforeUpdate, [] { Engine::WebRequest::PollAll(); }, -100),
         true);
    (void)hooked;
}

class LogCapture
{
public:
    LogCapture()
    {
        // The listener holds `this`, so the destructor must remove it and copying is deleted: a
        // copy would carry the same id and remove the listener twice.
        id = Engine::Log::AddListener(
            [this](Engine::Log::Level level, std::string_view line) {
                lines.push_back({level, std::string(line)});
            });
    }
    ~LogCapture() { Engine::Log::RemoveListener(id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> found;
        for (const auto& [level, line] : lines)
            if (level == Engine::Log::Level::Error)
                found.push_back(line);
        return found;
    }
    bool Contains(std::string_view text) const
    {
        for (const auto& entry : lines)
            if (entry.second.find(text) != std::string::npos)
                return true;
        return false;
    }
    int Count(std::string_view text) const
    {
        int n = 0;
        for (const auto& entry : lines)
            n += entry.second.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    std::vector<std::pair<Engine::Log::Level, std::string>> lines;
    Engine::Log::ListenerId id = 0;
};

class AddressableFrames
{
public:
    explicit AddressableFrames(const std::filesystem::path& catalogFolder, float frameTime = 1.f / 60.f)
        : runner(frameTime)
    {
        PollWebRequestsEveryFrame();
        const std::string error = Engine::Addressables::Initialize(catalogFolder);
        // A constructor cannot use a fatal assertion, so a bad catalogue is recorded as a failure
        // and the test runs on.
        EXPECT_EQ(error, "") << catalogFolder;
    }
    ~AddressableFrames() { Engine::Addressables::Shutdown(); }

    void Step(int frames = 1) { runner.Step(frames); }

    // Frames until `done` holds; file reads finish in real time, so frames
    // leave the transfers a moment.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600)
    {
        // A frame runs before each check, so `done` is not asked about the state before the first
        // frame.
        for (int i = 0; i < maxFrames; ++i)
        {
            runner.Step(1);
            if (done())
                return true;
            Engine::WebRequest::Wait(2);
        }
        return false;
    }

    Engine::Testing::FrameRunner runner;
};

} // namespace Quorl::Testing
