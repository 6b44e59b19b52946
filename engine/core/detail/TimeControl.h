#pragma once
// Setters of the frame clock, used by the frame loop only.
namespace Engine::Detail::TimeControl
{

// Starts a frame of `unscaledDelta` seconds (already clamped).
void BeginFrame(float unscaledDelta);
void SetInFixedStep(bool inFixedStep);
void Reset();

} // namespace Engine::Detail::TimeControl
