/*
 * Bounds-checked lookup of a colour set: an index equal to the count is already refused, and the
 * sign is tested first so that the unsigned cast never sees a negative value.
 */
#include "quorl/play/stage/GroundColorData.h"

#include <stdexcept>

namespace Quorl::Game::Stage
{

const GroundColorData& GroundColorDataList::GetColorData(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= groundColorList.size())
        throw std::out_of_range("GroundColorDataList: colorIndex " + std::to_string(index) +
                                " is outside the " + std::to_string(groundColorList.size()) + " colour sets");
    return groundColorList[static_cast<std::size_t>(index)];
}

} // namespace Quorl::Game::Stage
