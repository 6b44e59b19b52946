#pragma once
// What a Task can wait for on the frame loop. Waits end in the Update hooks
// (after components' Update) of a later frame.
#include <functional>

namespace Engine::Async
{

struct FrameWait
{
    std::function<bool()> ready;
    bool checkFirst = false; // ready() may end the wait before suspending
};

// Until the next frame.
FrameWait NextFrame();
// Until `seconds` of game time (unscaled time if ignoreTimeScale) have
// passed, counting from the next frame; Delay(0) is the next frame.
FrameWait Delay(float seconds, bool ignoreTimeScale = false);
// Until `predicate()` holds: checked at once, then once per frame. An
// exception it throws is rethrown at the co_await.
FrameWait WaitUntil(std::function<bool()> predicate);
// While `predicate()` holds.
FrameWait WaitWhile(std::function<bool()> predicate);

} // namespace Engine::Async
