/*
 * Holds the frame clock in one shared state that the getters read and the Detail::TimeControl
 * functions advance. BeginFrame adds one frame to the scaled and unscaled totals. SetInFixedStep
 * marks the start and end of a fixed step, during which DeltaTime gives the fixed step while the
 * totals stand still. RealtimeSinceStartup ignores this state and reads the steady clock.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

#include "engine/core/detail/TimeControl.h"

namespace Engine
{
namespace
{

constexpr float fixedDelta = 0.02f;
constexpr float maximumDelta = 1.f / 3.f;

struct Clock
{
    float UnscaledDelta = 0.f;
    float Delta = 0.f;
    // Double, because a large float total would round small frame deltas away.
    double Scaled = 0.0;
    double Unscaled = 0.0;
    float Scale = 1.f;
    std::int64_t Frames = 0;
    std::int64_t FixedSteps = 0; // begun so far
    bool InFixed = false;
    int TargetFps = -1;
};

Clock& GetClock()
{
    static Clock clock;
    return clock;
}

const auto processStart = std::chrono::steady_clock::now();

} // namespace

float Time::DeltaTime()
{
    const Clock& c = GetClock();
    return c.InFixed ? fixedDelta : c.Delta;
}

float Time::UnscaledDeltaTime()
{
    return GetClock().UnscaledDelta;
}

float Time::TimeSinceStart()
{
    return static_cast<float>(GetClock().Scaled);
}

float Time::UnscaledTime()
{
    return static_cast<float>(GetClock().Unscaled);
}

float Time::TimeScale()
{
    return GetClock().Scale;
}

void Time::SetTimeScale(float scale)
{
    GetClock().Scale = std::max(0.f, scale);
}

std::int64_t Time::FrameCount()
{
    return GetClock().Frames;
}

float Time::FixedDeltaTime()
{
    return fixedDelta;
}

float Time::MaximumDeltaTime()
{
    return maximumDelta;
}

bool Time::InFixedTimeStep()
{
    return GetClock().InFixed;
}

int Time::TargetFrameRate()
{
    return GetClock().TargetFps;
}

void Time::SetTargetFrameRate(int fps)
{
    GetClock().TargetFps = fps;
}

float Time::RealtimeSinceStartup()
{
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - processStart).count();
}

double Time::Now()
{
    return GetClock().Scaled;
}

double Time::FixedTime()
{
    const Clock& c = GetClock();
    // The running step is already counted, so its start lies one step back: during the third, 2 ×
    // 0.02 = 0.04 s; after it, 0.06 s.
    const std::int64_t step = c.InFixed ? c.FixedSteps - 1 : c.FixedSteps;
    return static_cast<double>(step) * static_cast<double>(fixedDelta);
}

namespace Detail::TimeControl
{

void BeginFrame(float unscaledDelta)
{
    Clock& c = GetClock();
    c.UnscaledDelta = unscaledDelta;
    // The scale is applied here only, so SetTimeScale during a frame shows from the next one.
    c.Delta = unscaledDelta * c.Scale;
    c.Unscaled += unscaledDelta;
    c.Scaled += c.Delta;
    ++c.Frames;
}

void SetInFixedStep(bool inFixedStep)
{
    Clock& c = GetClock();
    // Counts on entry only: consecutive steps need a false between them.
    if (inFixedStep && !c.InFixed)
        ++c.FixedSteps;
    c.InFixed = inFixedStep;
}

void Reset()
{
    Clock& c = GetClock();
    int target = c.TargetFps;
    c = Clock{};
    c.TargetFps = target;
}

} // namespace Detail::TimeControl

} // namespace Engine
