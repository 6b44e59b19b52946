#include "quorl/boot/GameManager.h"

namespace Quorl
{

void GameManager::Initialize()
{
    if (userSaveData)
        return;
    // Load first: a damaged record is moved aside by the load, and then counts
    // as not stored, so a fresh one takes its place at once.
    userSaveData = UserSaveData::Load();
    if (!UserSaveData::IsExist())
        userSaveData->Save();
}

void GameManager::DeleteUserSaveData()
{
    if (userSaveData)
        userSaveData->Delete();
}

} // namespace Quorl
