#pragma once
// Frame time. Scaled values follow TimeScale; inside fixed steps DeltaTime()
// is the fixed step.
#include <cstdint>

namespace Engine
{

struct Time
{
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeSinceStart(); // scaled time since the first frame
    static float UnscaledTime();
    static float TimeScale();
    static void SetTimeScale(float scale); // negative values are clamped to 0
    static std::int64_t FrameCount();      // frames begun so far
    static float FixedDeltaTime();         // 0.02 s
    static float MaximumDeltaTime();       // frame times above this are clamped (1/3 s)
    static bool InFixedTimeStep();
    static int TargetFrameRate();            // <= 0: no cap
    static void SetTargetFrameRate(int fps); // used by the windowed loop
    static float RealtimeSinceStartup();     // wall clock since process start
    // TimeSinceStart in full precision: the clock touches are timed on.
    static double Now();
    // Inside a fixed step the time its step starts at (steps so far × the
    // fixed step); outside, where the next step will start. Physics changes
    // timed by the clock above (a shot at its release) are applied at the
    // first step starting at or after their time, whatever the frame rate.
    static double FixedTime();
};

} // namespace Engine
