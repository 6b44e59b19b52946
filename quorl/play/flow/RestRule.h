#pragma once
// The end of a try that reaches nothing: once the shot is on its way, every
// moving ball on the course slower than RestSpeed for RestSeconds of fixed
// steps ends it. Counted in steps, so the end comes at the same step at any
// frame rate; once ended it stays ended (nothing wakes the try again).
#include <cstdint>

namespace Quorl::Game
{

class RestRule
{
public:
    // Tuned with the solver together with the green's rolling resistance:
    // slower than this a ball on the green comes to a stop within moments.
    static constexpr float RestSpeed = 0.05f; // units per second
    static constexpr float RestSeconds = 0.5f;
    // The "TRY AGAIN" beat between the end of a try and its restart.
    static constexpr float BeatSeconds = 0.8f;

    // One fixed step of `stepSeconds` with the fastest ball's speed; true
    // from the step the try ends on.
    bool Step(float fastestSpeed, float stepSeconds);
    bool Ended() const { return ended; }

private:
    std::int64_t restSteps = 0;
    bool ended = false;
};

} // namespace Quorl::Game
