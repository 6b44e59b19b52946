#pragma once
// The static keeper of the progress record: every reader calls Load() and
// then reads SaveData(); writers change SaveData() and call Save().
#include "quorl/save/OmbrelJsonSaveData.h"

namespace Quorl::Common::Save
{

class SaveDataManager
{
public:
    static constexpr int MinStageID = 1;
    static constexpr int MaxStageID = 999;

    // The progress record as last read or set.
    static OmbrelJsonSaveData& SaveData();
    static void SetSaveData(const OmbrelJsonSaveData& record);

    // Stores the default record when none is stored, then reads the stored
    // one; its stage number reads as the nearest of 1…999.
    static void Load();
    // Caps the stage number, then stores SaveData().
    static void Save();
    // Caps SaveData().CurrentStageID at MaxStageID.
    static void CheckSaveData();
    // SaveData() = Default, stored at once (no cap check).
    static void Reset();

    SaveDataManager() = delete;
};

} // namespace Quorl::Common::Save
