/*
 * Redirects the engine's resource lookup to a given folder and installs a fresh configuration with
 * debug mode on.
 */
#include "tests/qn/assetbundle/ContentFolder.h"

#include "engine/assets/Resources.h"
#include "qn/config/BasicConfig.h"

namespace AssetBundleTest
{

void SetContentFolder(const std::filesystem::path& folder)
{
    Engine::Resources::SetContentDirectory(folder);
    // Resources cached from the former folder must not answer for the new one.
    Engine::Resources::ClearCache();
}

void EnableDebugLog()
{
    auto config = std::make_shared<QN::BasicConfig>();
    config->SetIsDebugMode(true);
    QN::BasicConfig::SetInstance(config);
}

} // namespace AssetBundleTest
