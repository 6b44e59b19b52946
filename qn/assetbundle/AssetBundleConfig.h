#pragma once
// The asset-bundle configuration asset "QN.AssetBundle.Config": the source of
// bundles, their folder, the server address, the stall time-out, the default
// version and the file-name extensions. Loaded once from the built-in
// resources; the class-level accessors read the loaded asset.
#include <memory>
#include <string>

#include "engine/core/FieldVisitor.h"
#include "qn/assetbundle/LoadType.h"

namespace QN::AssetBundle
{

class AssetBundleConfig
{
public:
    static constexpr const char* ConfigName = "QN.AssetBundle.Config";

    AssetBundle::LoadType loadType = AssetBundle::LoadType::Network;
    std::string assetBundleFolderName;
    std::string defaultServerAddress; // must end with "/": the folder name is appended directly
    float timeOutSeconds = 0.f;
    std::string defaultAssetVersion;
    std::string filenameExtension;
    std::string customManifestExtension;

    void Visit(Engine::FieldVisitor& v);

    // The loaded asset, or nullptr while it cannot be loaded (logged).
    static AssetBundleConfig* Instance();
    // Replaces the cached asset (tests, tools); nullptr makes the next access load again.
    static void SetInstance(std::shared_ptr<AssetBundleConfig> config);

    // The fields of Instance(). They require the asset: without it they throw
    // std::runtime_error naming the resource.
    static AssetBundle::LoadType LoadType();
    static const std::string& AssetBundleFolderName();
    static const std::string& DefaultServerAddress();
    static float TimeOutSeconds();
    static const std::string& FilenameExtension();
    static const std::string& CustomManifestExtension();
    // The run-time version when set and not empty, else defaultAssetVersion.
    static std::string AssetVersion();
    static void SetAssetVersion(std::string version);

private:
    static AssetBundleConfig& Require();
    static inline std::string assetVersion;
    static inline std::shared_ptr<AssetBundleConfig> instance;
};

} // namespace QN::AssetBundle
