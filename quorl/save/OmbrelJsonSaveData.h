#pragma once
// The game's progress record: the stage to play next and the first-run flag.
#include <string_view>

#include "engine/core/FieldVisitor.h"
#include "qn/persistence/JsonSaveData.h"

namespace Quorl::Common::Save
{

class OmbrelJsonSaveData : public QN::JsonSaveData<OmbrelJsonSaveData>
{
public:
    static constexpr std::string_view FullTypeName = "Quorl.Common.Save.OmbrelJsonSaveData";

    // The stage to play next, 1-based; at most 999 after SaveDataManager::Save.
    int CurrentStageID = 0;
    // Never changed by the game.
    int TotalPlayCount = 0;
    // First run: the tutorial is shown until the first touch is lifted.
    bool IsFirst = false;

    // The record of a first start: stage 1, first run.
    static OmbrelJsonSaveData Default()
    {
        OmbrelJsonSaveData record;
        record.IsFirst = true;
        record.CurrentStageID = 1;
        record.TotalPlayCount = 0;
        return record;
    }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("CurrentStageID", CurrentStageID);
        v.Field("TotalPlayCount", TotalPlayCount);
        v.Field("IsFirst", IsFirst);
    }

    bool operator==(const OmbrelJsonSaveData&) const = default;
};

} // namespace Quorl::Common::Save
