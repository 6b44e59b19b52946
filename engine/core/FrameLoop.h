#pragma once
// One frame of the engine (see FrameHooks.h for the phases). The application
// loop and the test FrameRunner call it; nothing else should.
namespace Engine
{

struct FrameLoop
{
    // Advances time by `unscaledDeltaSeconds` (clamped to Time::MaximumDeltaTime) and runs a frame.
    static void RunFrame(float unscaledDeltaSeconds);
    // True while RunFrame runs.
    static bool InFrame();
    // Destroys every object (OnDisable/OnDestroy run), unloads every scene,
    // drops pending loads and destructions, and resets time. Registered hooks,
    // scene builders and sources, modules and listeners stay.
    static void ResetWorld();
};

} // namespace Engine
