/*
 * Loads the user save data once per manager, storing a first record if none existed, and deletes
 * it.
 */
#include "app/boot/GameManager.h"

namespace Quorl
{

void GameManager::Initialize()
{
    if (userSaveData)
        return;
    const bool stored = UserSaveData::IsExist();
    userSaveData = UserSaveData::Load();
    if (!stored)
        userSaveData->Save();
}

void GameManager::DeleteUserSaveData()
{
    if (userSaveData)
        userSaveData->Delete();
}

} // namespace Quorl
