#pragma once
// Development mode without bundles: every request is a load from the built-in
// resources, where a bundle name is a folder path. It keeps no manifest, no
// records and no queue. A path that is not found is retried with the variant
// suffixes of AssetLoader::Variants (see NextVariantPath) before it fails
// with Null.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "qn/assetbundle/AssetLoaderBase.h"

namespace QN::AssetBundle
{

class AssetLoaderFromResources : public AssetLoaderBase
{
public:
    static constexpr const char* FullName = "QN.AssetBundle.AssetLoaderFromResources";
    static AssetLoaderFromResources* CreateInstance();

    void Initialize(Action completedEvent, ErrorEvent errorEvent) override;
    void LoadAsset(const std::string& typeName, const std::string& assetBundleName,
                   const std::string& assetName, bool isAutoUnload, AssetCompletedEvent completedEvent,
                   ErrorEvent errorEvent, RetryHandlingDelegate retryHandlingEvent) override;
    void LoadMainAsset(const std::string& typeName, const std::string& assetBundleName, bool isAutoUnload,
                       AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                       RetryHandlingDelegate retryHandlingEvent) override;
    void LoadScene(const std::string& assetBundleName, const std::string& sceneName,
                   Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent,
                   ErrorEvent errorEvent) override;
    void UnloadScene(const std::string& assetBundleName, const std::string& sceneName, bool isUnloadScene,
                     Action completedEvent) override;
    CachedAssetBundleData::Ptr Download(const std::string& assetBundleName, Action completedEvent,
                                        ErrorEvent errorEvent,
                                        RetryHandlingDelegate retryHandlingEvent) override;
    float DownloadProgress() const override { return 0.f; }
    float DownloadProgress(const std::string&) const override { return 1.f; }
    bool IsAlreadyDownloaded(const std::string&, bool) const override { return false; }
    bool IsLoading() const override { return loadingCount > 0; }
    void Release() override;

    // Loads `resourcePath` as the registered type `typeName`, trying variant
    // paths from `variantIndex` on when it is missing.
    void LoadResources(const std::string& typeName, const std::string& resourcePath,
                       AssetCompletedEvent completedEvent, ErrorEvent errorEvent, std::size_t variantIndex);

    // The next path of the variant search and its variant index. For variants
    // hd, sd and "ui/icon": ui.hd/icon, ui/icon.hd, ui/icon (index 1), ui.sd/icon, …
    static std::pair<std::string, std::size_t> NextVariantPath(const std::string& resourcePath,
                                                               const std::vector<std::string>& variants,
                                                               std::size_t variantIndex);
    static int LoadingCount() { return loadingCount; }

protected:
    void LoadManifest(const std::string&, BundleCompletedEvent, ErrorEvent) override {}
    void LoadCustomManifest(const std::string&, ManifestCompletedEvent, ErrorEvent) override {}
    void LoadBundle(const CachedAssetBundleData::Ptr&, BundleCompletedEvent, ErrorEvent) override {}
    void OnDestroy() override;

private:
    static inline Engine::WeakRef<AssetLoaderFromResources> instance;
    static inline int loadingCount = 0;
    int ownLoads = 0;
};

} // namespace QN::AssetBundle
