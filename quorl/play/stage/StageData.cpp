/*
 * Looks up a stage by index, wrapping past the end: with 10 stages, index 23 gives entry 3.
 */
#include "quorl/play/stage/StageData.h"

#include <stdexcept>

namespace Quorl::Game::Stage
{

const StageData& StageDataList::GetStageData(int id) const
{
    // Checked first, because the modulo below needs a count above zero.
    if (DataList.empty())
        throw std::out_of_range("StageDataList: the stage list is empty");
    if (id < 0)
        throw std::out_of_range("StageDataList: stage index " + std::to_string(id) + " is below 0");
    const auto count = DataList.size();
    const auto index = static_cast<std::size_t>(id);
    return DataList.at(index < count ? index : index % count);
}

} // namespace Quorl::Game::Stage
