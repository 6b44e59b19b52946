#pragma once
// The stars of a try: one for the clear, one when every stage ball was
// merged on the way, one when the ball reached the highest number the stage
// can reach (the stage list's TopNumber, found by the solver; 0 = not known,
// then no third star). No clear, no stars.
namespace Quorl::Game::Stage
{

inline int StarsFor(bool cleared, int merges, int stageBalls, int highestNumber, int topNumber)
{
    if (!cleared)
        return 0;
    return 1 + (merges >= stageBalls ? 1 : 0) + (topNumber > 0 && highestNumber >= topNumber ? 1 : 0);
}

} // namespace Quorl::Game::Stage
