/*
 * Fetches bundles and the manifest bundle over the web. Ordinary bundles carry their manifest hash
 * as the version, while the manifest itself goes out under a changing address with no hash. The
 * base class polls the requests, and Classify turns an ended bundle transfer into an error kind or
 * success.
 */
#include "qn/assetbundle/AssetLoaderFromWebRequest.h"

#include "engine/net/Reachability.h"
#include "qn/assetbundle/AssetBundleLog.h"

namespace QN::AssetBundle
{

std::shared_ptr<Engine::BundleRequest> AssetLoaderFromWebRequest::SendBundleRequest(const std::string& url,
                                                                                    const BundleHash& version)
{
    return Engine::BundleRequest::Web(url, version);
}

std::optional<ErrorType> AssetLoaderFromWebRequest::Classify(const Engine::BundleRequest& request,
                                                             bool stalled) const
{
    if (stalled)
        return ErrorType::Timeout;
    // Reachability is asked when the failure is classified, not when the connection broke.
    if (request.IsNetworkError())
        return Engine::Reachability::IsReachable() ? ErrorType::NotFound : ErrorType::NotConnected;
    if (request.Bundle())
        return std::nullopt;
    return ErrorType::Null;
}

void AssetLoaderFromWebRequest::LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                                             ErrorEvent errorEvent)
{
    WhenDone(Engine::BundleRequest::Web(TimeStampedUrl(url), BundleHash{}),
             [completedEvent, errorEvent](Engine::BundleRequest& done)
             {
                 if (!done.IsNetworkError())
                     DeliverManifestBundle(done, completedEvent, errorEvent);
                 else
                 {
                     // WhenDone runs this only for a finished request, hence false for stalled.
                     // Unlike Classify, this path reports NotFound whatever the reachability.
                     AssetBundleLog::Error(FailureCause(done, false), "manifest", nullptr);
                     if (errorEvent)
                         errorEvent(AssetBundleException(ErrorType::NotFound));
                 }
             });
}

} // namespace QN::AssetBundle
