#include "quorl/save/SaveDataManager.h"

#include <algorithm>

namespace Quorl::Common::Save
{

OmbrelJsonSaveData& SaveDataManager::SaveData()
{
    static OmbrelJsonSaveData saveData;
    return saveData;
}

void SaveDataManager::SetSaveData(const OmbrelJsonSaveData& record)
{
    SaveData() = record;
}

void SaveDataManager::Load()
{
    if (!OmbrelJsonSaveData::IsExist())
    {
        SaveData() = OmbrelJsonSaveData::Default();
        SaveData().Save();
    }
    SaveData() = OmbrelJsonSaveData::Load();
    // Every reader comes through here, so a stored number outside the stages
    // (edited, damaged, or from an older build) is brought into 1…999 once,
    // and no reader's arithmetic on it can overflow.
    SaveData().CurrentStageID = std::clamp(SaveData().CurrentStageID, MinStageID, MaxStageID);
}

void SaveDataManager::Save()
{
    CheckSaveData();
    SaveData().Save();
}

void SaveDataManager::CheckSaveData()
{
    if (SaveData().CurrentStageID > MaxStageID)
        SaveData().CurrentStageID = MaxStageID;
}

void SaveDataManager::Reset()
{
    SaveData() = OmbrelJsonSaveData::Default();
    SaveData().Save();
}

} // namespace Quorl::Common::Save
