#pragma once
// Bundles through the older load-from-cache-or-download call, versioned by
// the manifest hash. An error text (an error status included) is NotFound or
// NotConnected by reachability; no error text and no bundle is Null. There is
// no Timeout kind: a stalled transfer is judged by the same rules.
#include "engine/core/Object.h"
#include "framework/assetbundle/BundleTransferLoader.h"

namespace QN::AssetBundle
{

class AssetLoaderFromWWW : public BundleTransferLoader
{
public:
    static constexpr const char* FullName = "QN.AssetBundle.AssetLoaderFromWWW";
    AssetLoaderFromWWW()
        : BundleTransferLoader(true)
    {
    }
    static AssetLoaderFromWWW* CreateInstance();

protected:
    std::shared_ptr<Engine::BundleRequest> SendBundleRequest(const std::string& url,
                                                             const BundleHash& version) override;
    std::optional<ErrorType> Classify(const Engine::BundleRequest& request, bool stalled) const override;
    void LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                      ErrorEvent errorEvent) override;
    void ForgetInstance() override { instance.Reset(); }

private:
    static inline Engine::WeakRef<AssetLoaderFromWWW> instance;
};

} // namespace QN::AssetBundle
