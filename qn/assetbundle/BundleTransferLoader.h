#pragma once
// What the three bundle variants share: load entry points deferred until the
// manifest is there, the per-frame watch of a bundle transfer with its stall
// limit, the manifest download, and releasing the variant's scene object.
// A variant says how a bundle is requested and how an ended request is
// classified.
#include <memory>
#include <optional>
#include <string>

#include "engine/bundle/BundleRequest.h"
#include "engine/net/WebRequest.h"
#include "qn/assetbundle/LoaderInstance.h"
#include "qn/assetbundle/OptimizedAssetLoaderBase.h"

namespace QN::AssetBundle
{

class BundleTransferLoader : public OptimizedAssetLoaderBase
{
public:
    void LoadAsset(const std::string& typeName, const std::string& assetBundleName,
                   const std::string& assetName, bool isAutoUnload, AssetCompletedEvent completedEvent,
                   ErrorEvent errorEvent, RetryHandlingDelegate retryHandlingEvent) override;
    void LoadMainAsset(const std::string& typeName, const std::string& assetBundleName, bool isAutoUnload,
                       AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                       RetryHandlingDelegate retryHandlingEvent) override;
    void LoadAssets(const std::string& typeName, const std::string& assetBundleName,
                    const std::vector<std::string>& assetNames, bool isAutoUnload,
                    AssetsCompletedEvent completedEvent, ErrorEvent errorEvent,
                    RetryHandlingDelegate retryHandlingEvent) override;
    void LoadScene(const std::string& assetBundleName, const std::string& sceneName,
                   Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent,
                   ErrorEvent errorEvent) override;
    // The base release, then the variant's scene object is destroyed and forgotten.
    void Release() override;

protected:
    // `lowerCaseSingleNames`: whether the single-asset and scene entry points
    // lower-case the bundle name (the multi-asset form always does).
    explicit BundleTransferLoader(bool lowerCaseSingleNames)
        : lowerCaseSingleNames(lowerCaseSingleNames)
    {
    }

    virtual std::shared_ptr<Engine::BundleRequest> SendBundleRequest(const std::string& url,
                                                                     const BundleHash& version) = 0;
    // The failure kind of an ended request, or nullopt when it yielded a bundle.
    // `stalled`: the stall limit ended the wait before the request was done.
    virtual std::optional<ErrorType> Classify(const Engine::BundleRequest& request, bool stalled) const = 0;
    virtual void ForgetInstance() = 0;

    void LoadBundle(const CachedAssetBundleData::Ptr& record, BundleCompletedEvent completedEvent,
                    ErrorEvent errorEvent) override;
    // HTTP GET of the manifest: a failed request or error status is NotFound;
    // no data for the bundles' stall limit ends it as Timeout.
    void LoadCustomManifest(const std::string& url, ManifestCompletedEvent completedEvent,
                            ErrorEvent errorEvent) override;

    // Calls `done` on the first frame at which the request is done.
    void WhenDone(std::shared_ptr<Engine::BundleRequest> request,
                  std::function<void(Engine::BundleRequest&)> done);
    void WhenDone(std::shared_ptr<Engine::WebRequest> request, std::function<void(Engine::WebRequest&)> done);
    // Reads manifest bytes; a failure is logged and reported as Null.
    static void ReadManifest(const Engine::WebRequest::Bytes& bytes, const std::string& url,
                             const ManifestCompletedEvent& completedEvent, const ErrorEvent& errorEvent);
    // Hands over the bundle of an ended manifest request, or reports Null when it has none.
    static void DeliverManifestBundle(const Engine::BundleRequest& done,
                                      const BundleCompletedEvent& completedEvent,
                                      const ErrorEvent& errorEvent);
    // What ended a request without a bundle, with its address: the
    // transport's own error, the HTTP status, a stall, or data that is no bundle.
    static std::string FailureCause(const Engine::BundleRequest& request, bool stalled);
    // The address with the local time appended (?t=YYYYMMDDhhmmss), so no cache answers for it.
    static std::string TimeStampedUrl(const std::string& url);

private:
    std::string SingleName(const std::string& assetBundleName) const;
    bool lowerCaseSingleNames;
};

// A transfer variant V with its one live component (see LoaderInstance.h):
// CreateInstance makes it or returns the live one; Release forgets it.
template <class V> class BundleTransferVariant : public BundleTransferLoader
{
public:
    static V* CreateInstance() { return CreateLoaderInstance(instance, V::FullName); }

protected:
    explicit BundleTransferVariant(bool lowerCaseSingleNames)
        : BundleTransferLoader(lowerCaseSingleNames)
    {
    }
    void ForgetInstance() override { instance.Reset(); }

private:
    static inline Engine::WeakRef<V> instance;
};

} // namespace QN::AssetBundle
