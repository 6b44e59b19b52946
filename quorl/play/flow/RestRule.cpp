/*
 * Counts consecutive slow steps; one fast step resets the count.
 */
#include "quorl/play/flow/RestRule.h"

#include <cmath>

namespace Quorl::Game
{

bool RestRule::Step(float fastestSpeed, float stepSeconds)
{
    if (ended)
        return true;
    restSteps = fastestSpeed < RestSpeed ? restSteps + 1 : 0;
    // Steps of 0.02 s need 25; the 1e-4 keeps rounding noise from making it 26.
    const auto needed = static_cast<std::int64_t>(std::ceil(RestSeconds / stepSeconds - 1e-4));
    ended = restSteps >= needed;
    return ended;
}

} // namespace Quorl::Game
