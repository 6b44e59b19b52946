#pragma once
// Bundles read from the streaming-assets folder with a plain local load: no
// cache and no version. Failures: Timeout (stalled) and Null. The single-asset
// and scene entry points keep the bundle name as given.
#include "engine/core/Object.h"
#include "framework/assetbundle/BundleTransferLoader.h"

namespace QN::AssetBundle
{

class AssetLoaderFromStreamingAssets : public BundleTransferLoader
{
public:
    static constexpr const char* FullName = "QN.AssetBundle.AssetLoaderFromStreamingAssets";
    AssetLoaderFromStreamingAssets()
        : BundleTransferLoader(false)
    {
    }
    static AssetLoaderFromStreamingAssets* CreateInstance();

protected:
    std::shared_ptr<Engine::BundleRequest> SendBundleRequest(const std::string& url,
                                                             const BundleHash& version) override;
    std::optional<ErrorType> Classify(const Engine::BundleRequest& request, bool stalled) const override;
    void LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                      ErrorEvent errorEvent) override;
    // A plain local read of the manifest; a failed read leaves no bytes, and reading them fails (Null).
    void LoadCustomManifest(const std::string& url, ManifestCompletedEvent completedEvent,
                            ErrorEvent errorEvent) override;
    void ForgetInstance() override { instance.Reset(); }

private:
    static inline Engine::WeakRef<AssetLoaderFromStreamingAssets> instance;
};

} // namespace QN::AssetBundle
