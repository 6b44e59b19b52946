/*
 * Builds the base address of the bundle files from the configured load type, folder, version and
 * platform. PlatformBaseUrl computes it on demand and keeps it, so the server address and version
 * must be set before the first successful call, or Reset called after a change. The platform
 * folder is cached in the same way.
 */
#include "qn/assetbundle/AssetBundleUtil.h"

#include <fmt/format.h>

#include "engine/app/Application.h"
#include "qn/assetbundle/AssetBundleConfig.h"

namespace QN::AssetBundle
{

std::optional<std::string> AssetBundleUtil::PlatformBaseUrl()
{
    // Only a real address sticks: while the configuration is missing the result stays nullopt, and
    // the next call computes it again.
    if (!platformBaseUrl)
        platformBaseUrl = GetAssetBundleUrl();
    return platformBaseUrl;
}

std::optional<std::string> AssetBundleUtil::PlatformFolderForAssetBundles()
{
    if (!platformFolderForAssetBundles)
        platformFolderForAssetBundles = GetPlatformFolderForAssetBundles(Engine::Application::Platform());
    return platformFolderForAssetBundles;
}

std::optional<std::string> AssetBundleUtil::GetPlatformFolderForAssetBundles(std::string_view platform)
{
    // The engine's platform names; "Linux" is this desktop build.
    if (platform == "OSX" || platform == "macOS")
        return "OSX";
    if (platform == "Windows")
        return "Windows";
    if (platform == "iOS")
        return "iOS";
    if (platform == "Android")
        return "Android";
    if (platform == "WebGL")
        return "WebGL";
    if (platform == "Linux")
        return "Linux";
    return std::nullopt;
}

void AssetBundleUtil::Reset()
{
    platformBaseUrl.reset();
    platformFolderForAssetBundles.reset();
    resourceServerAddress.reset();
}

std::optional<std::string> AssetBundleUtil::GetAssetBundleUrl()
{
    // Tested first because the configuration accessors below throw without the asset.
    if (AssetBundleConfig::Instance() == nullptr)
        return std::nullopt;
    // A platform without a folder becomes an empty last part, so the address then ends in "/".
    const std::string platform = PlatformFolderForAssetBundles().value_or("");
    switch (AssetBundleConfig::LoadType())
    {
    case LoadType::Network:
        // An address set beforehand wins over the configured default. The default is stored, so
        // ResourceServerAddress reports it afterwards.
        if (!resourceServerAddress)
            resourceServerAddress = AssetBundleConfig::DefaultServerAddress();
        return fmt::format("{0}{1}/{2}/{3}", *resourceServerAddress,
                           AssetBundleConfig::AssetBundleFolderName(), AssetBundleConfig::AssetVersion(),
                           platform);
    case LoadType::StreamingAssets:
        return fmt::format("{0}/{1}/{2}/{3}", Engine::Application::StreamingAssetsPath(),
                           AssetBundleConfig::AssetBundleFolderName(), AssetBundleConfig::AssetVersion(),
                           platform);
    case LoadType::ResourcesLoad:
    {
        std::string dataPath = Engine::Application::DataPath();
        const std::string& folder = AssetBundleConfig::AssetBundleFolderName();
        // The search resumes behind the inserted text, so a folder name that itself contains
        // "Assets" is not replaced again. With folder "Bundles", "/app/Assets" matches at 5,
        // becomes "/app/Bundles", and the search goes on from 12. The 6 is the length of "Assets".
        for (std::size_t at = dataPath.find("Assets"); at != std::string::npos;
             at = dataPath.find("Assets", at + folder.size()))
            dataPath.replace(at, 6, folder);
        return fmt::format("file://{0}/{1}/{2}", dataPath, AssetBundleConfig::AssetVersion(), platform);
    }
    }
    return std::nullopt;
}

} // namespace QN::AssetBundle
