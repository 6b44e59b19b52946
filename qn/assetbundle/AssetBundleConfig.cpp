/*
 * Loads the bundle configuration on first use and serves its fields through static accessors. Each
 * field accessor goes through Require, which turns a missing asset into an exception, while
 * Instance reports it as nullptr. The run-time version is kept apart from the asset, so replacing
 * the asset does not lose it.
 */
#include "qn/assetbundle/AssetBundleConfig.h"

#include <stdexcept>

#include "engine/assets/Resources.h"

namespace QN::AssetBundle
{

void AssetBundleConfig::Visit(Engine::FieldVisitor& v)
{
    v.Field("loadType", loadType);
    v.Field("assetBundleFolderName", assetBundleFolderName);
    v.Field("defaultServerAddress", defaultServerAddress);
    v.Field("timeOutSeconds", timeOutSeconds);
    v.Field("defaultAssetVersion", defaultAssetVersion);
    v.Field("filenameExtension", filenameExtension);
    v.Field("customManifestExtension", customManifestExtension);
}

AssetBundleConfig* AssetBundleConfig::Instance()
{
    // A failed load leaves the pointer empty, so the next call tries again; only a success is
    // cached.
    if (!instance)
        instance = Engine::Resources::Load<AssetBundleConfig>(ConfigName);
    return instance.get();
}

void AssetBundleConfig::SetInstance(std::shared_ptr<AssetBundleConfig> config)
{
    // References handed out earlier by the string accessors belong to the old asset and must not
    // be used once it is gone.
    instance = std::move(config);
}

AssetBundleConfig& AssetBundleConfig::Require()
{
    if (AssetBundleConfig* config = Instance())
        return *config;
    throw std::runtime_error(std::string("the asset-bundle configuration resource \"") + ConfigName +
                             "\" cannot be loaded; add it to the built-in resources");
}

LoadType AssetBundleConfig::LoadType()
{
    return Require().loadType;
}
const std::string& AssetBundleConfig::AssetBundleFolderName()
{
    return Require().assetBundleFolderName;
}
const std::string& AssetBundleConfig::DefaultServerAddress()
{
    return Require().defaultServerAddress;
}
float AssetBundleConfig::TimeOutSeconds()
{
    return Require().timeOutSeconds;
}
const std::string& AssetBundleConfig::FilenameExtension()
{
    return Require().filenameExtension;
}
const std::string& AssetBundleConfig::CustomManifestExtension()
{
    return Require().customManifestExtension;
}

std::string AssetBundleConfig::AssetVersion()
{
    // A version set at run time wins and needs no asset. With "7" set and a default of "1" this
    // gives "7"; setting an empty string brings back "1".
    if (!assetVersion.empty())
        return assetVersion;
    return Require().defaultAssetVersion;
}

void AssetBundleConfig::SetAssetVersion(std::string version)
{
    assetVersion = std::move(version);
}

} // namespace QN::AssetBundle
