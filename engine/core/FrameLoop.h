#pragma once
// The engine's frames (see FrameHooks.h for the phases). App::Run's main loop
// runs them; so may a program with a loop of its own (a tool, the framework's
// example consumer, the tests' FrameRunner):
//
//     Engine::FrameLoop::RunFrames(3, 1.f / 60.f);   // three frames of 1/60 s
//     Engine::FrameLoop::ResetWorld();              // before it exits
#include <functional>

namespace Engine
{

struct FrameLoop
{
    // Advances time by `unscaledDeltaSeconds` (clamped to Time::MaximumDeltaTime) and runs a frame.
    static void RunFrame(float unscaledDeltaSeconds);
    // Runs `frames` frames of `frameSeconds` each.
    static void RunFrames(int frames, float frameSeconds);
    // Runs frames of `frameSeconds` until `done` holds after one; false when
    // it still fails after `maxFrames`.
    static bool RunFramesUntil(const std::function<bool()>& done, float frameSeconds, int maxFrames);
    // True while RunFrame runs.
    static bool InFrame();
    // Destroys every object (OnDisable/OnDestroy run), unloads every scene,
    // drops pending loads and destructions, and resets time. Registered hooks,
    // scene builders and sources, modules and listeners stay.
    static void ResetWorld();
};

} // namespace Engine
