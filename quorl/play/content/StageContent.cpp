/*
 * Passes each call straight to Engine::Resources with the stage folder filled in, except
 * ClearCache, which takes no folder and so empties the shared cache.
 */
#include "quorl/play/content/StageContent.h"

namespace Quorl::Game
{

std::filesystem::path StageContent::Directory()
{
    return Engine::Resources::FolderDirectory(Folder);
}

std::filesystem::path StageContent::RecordFile(std::string_view name)
{
    return Engine::Resources::RecordFile(Folder, name);
}

std::filesystem::path StageContent::PrefabFile(std::string_view name)
{
    return Engine::Resources::PrefabFile(Folder, name);
}

void StageContent::ClearCache()
{
    Engine::Resources::ClearCache();
}

} // namespace Quorl::Game
