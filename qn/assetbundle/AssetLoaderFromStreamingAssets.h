#pragma once
// Bundles read from the streaming-assets folder with a plain local load: no
// cache and no version. Failures: Timeout (stalled) and Null. The single-asset
// and scene entry points keep the bundle name as given.
#include "qn/assetbundle/BundleTransferLoader.h"

namespace QN::AssetBundle
{

class AssetLoaderFromStreamingAssets : public BundleTransferVariant<AssetLoaderFromStreamingAssets>
{
public:
    static constexpr const char* FullName = "QN.AssetBundle.AssetLoaderFromStreamingAssets";
    AssetLoaderFromStreamingAssets()
        : BundleTransferVariant(false)
    {
    }

protected:
    std::shared_ptr<Engine::BundleRequest> SendBundleRequest(const std::string& url,
                                                             const BundleHash& version) override;
    std::optional<ErrorType> Classify(const Engine::BundleRequest& request, bool stalled) const override;
    void LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                      ErrorEvent errorEvent) override;
    // A plain local read of the manifest; a failed read leaves no bytes, and reading them fails (Null).
    void LoadCustomManifest(const std::string& url, ManifestCompletedEvent completedEvent,
                            ErrorEvent errorEvent) override;
};

} // namespace QN::AssetBundle
