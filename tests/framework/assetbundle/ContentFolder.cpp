/*
 * Switches the engine's content folder, then clears the resource cache so earlier entries don't
 * linger.
 */
#include "tests/framework/assetbundle/ContentFolder.h"

#include "engine/assets/Resources.h"

namespace AssetBundleTest
{

void SetContentFolder(const std::filesystem::path& folder)
{
    Engine::Resources::SetContentDirectory(folder);
    Engine::Resources::ClearCache();
}

} // namespace AssetBundleTest
