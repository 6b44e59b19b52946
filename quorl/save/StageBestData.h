#pragma once
// The player's best result per stage: the highest number reached in a clear
// and the stars earned. A record of its own beside the progress record (that
// record and its form stay as they are); stage n is entry n - 1, 0 = never
// cleared.
#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "qn/persistence/JsonSaveData.h"

namespace Quorl::Common::Save
{

class StageBestData : public QN::JsonSaveData<StageBestData>
{
public:
    static constexpr std::string_view FullTypeName = "Quorl.Common.Save.StageBestData";
    static constexpr int MaxStages = 999;

    std::vector<int> HighestNumbers;
    std::vector<int> Stars;

    int BestNumber(int stage) const { return At(HighestNumbers, stage); }
    int BestStars(int stage) const { return At(Stars, stage); }

    // Keeps the better of the stored and the new figures (each on its own);
    // true when either improved. Stage numbers outside 1…MaxStages are ignored.
    bool Record(int stage, int highestNumber, int stars)
    {
        if (stage < 1 || stage > MaxStages)
            return false;
        const auto index = static_cast<std::size_t>(stage - 1);
        if (HighestNumbers.size() <= index)
            HighestNumbers.resize(index + 1, 0);
        if (Stars.size() <= index)
            Stars.resize(index + 1, 0);
        const bool better = highestNumber > HighestNumbers[index] || stars > Stars[index];
        HighestNumbers[index] = std::max(HighestNumbers[index], highestNumber);
        Stars[index] = std::max(Stars[index], stars);
        return better;
    }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("HighestNumbers", HighestNumbers);
        v.Field("Stars", Stars);
    }

private:
    static int At(const std::vector<int>& list, int stage)
    {
        return stage >= 1 && static_cast<std::size_t>(stage) <= list.size() ? list[stage - 1] : 0;
    }
};

} // namespace Quorl::Common::Save
