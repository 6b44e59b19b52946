#pragma once
// Bundles from a download server through the bundle web request, versioned by
// the manifest hash: the bundle cache answers when it holds the address with
// that version. Failures: Timeout (stalled), NotFound / NotConnected (network
// error, by reachability), Null (an error status or no bundle).
#include "qn/assetbundle/BundleTransferLoader.h"

namespace QN::AssetBundle
{

class AssetLoaderFromWebRequest : public BundleTransferVariant<AssetLoaderFromWebRequest>
{
public:
    static constexpr const char* FullName = "QN.AssetBundle.AssetLoaderFromWebRequest";
    AssetLoaderFromWebRequest()
        : BundleTransferVariant(true)
    {
    }

protected:
    std::shared_ptr<Engine::BundleRequest> SendBundleRequest(const std::string& url,
                                                             const BundleHash& version) override;
    std::optional<ErrorType> Classify(const Engine::BundleRequest& request, bool stalled) const override;
    void LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                      ErrorEvent errorEvent) override;
};

} // namespace QN::AssetBundle
