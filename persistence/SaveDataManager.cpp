/*
 * Holds the single in-memory save record and moves it to and from storage.
 */
#include "persistence/SaveDataManager.h"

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
        // On a first run the defaults are written out, so that the load below finds a record.
        SaveData() = OmbrelJsonSaveData::Default();
        SaveData().Save();
    }
    SaveData() = OmbrelJsonSaveData::Load();
}

void SaveDataManager::Save()
{
    CheckSaveData();
    SaveData().Save();
}

void SaveDataManager::CheckSaveData()
{
    // Caps only the upper end, and changes the record in memory as well as the saved one.
    if (SaveData().CurrentStageID > MaxStageID)
        SaveData().CurrentStageID = MaxStageID;
}

void SaveDataManager::Reset()
{
    SaveData() = OmbrelJsonSaveData::Default();
    SaveData().Save();
}

} // namespace Quorl::Common::Save
