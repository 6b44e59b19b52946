/*
 * Fills in what the shared transfer loader leaves open for the web-request variant: how a bundle
 * is requested, how an ended transfer is judged and how the manifest bundle is fetched. For
 * bundles the base calls SendBundleRequest and later Classify. The manifest goes through WhenDone
 * instead, so it has no stall limit and is not judged by Classify.
 */
#include "framework/assetbundle/AssetLoaderFromWebRequest.h"

#include <chrono>
#include <ctime>

#include <fmt/chrono.h>

#include "engine/net/Reachability.h"
#include "framework/assetbundle/LoaderInstance.h"

namespace QN::AssetBundle
{

AssetLoaderFromWebRequest* AssetLoaderFromWebRequest::CreateInstance()
{
    return CreateLoaderInstance(instance, FullName);
}

std::shared_ptr<Engine::BundleRequest> AssetLoaderFromWebRequest::SendBundleRequest(const std::string& url,
                                                                                    const BundleHash& version)
{
    return Engine::BundleRequest::Web(url, version);
}

std::optional<ErrorType> AssetLoaderFromWebRequest::Classify(const Engine::BundleRequest& request,
                                                             bool stalled) const
{
    // This test comes first because a stalled request is not done yet, so the checks below would
    // judge an unfinished transfer.
    if (stalled)
        return ErrorType::Timeout;
    if (request.IsNetworkError())
        return Engine::Reachability::IsReachable() ? ErrorType::NotFound : ErrorType::NotConnected;
    if (request.Bundle())
        return std::nullopt;
    return ErrorType::Null;
}

void AssetLoaderFromWebRequest::LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                                             ErrorEvent errorEvent)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp counts in whole seconds: at 14:07:09 it ends in 140709, and a second call within
    // that second builds the same address.
    const std::string stamped = fmt::format("{0}?t={1:%Y%m%d%H%M%S}", url, local);
    WhenDone(Engine::BundleRequest::Web(stamped, BundleHash{}),
             [completedEvent, errorEvent](Engine::BundleRequest& done)
             {
                 // Reachability is not asked here, so a network error on the manifest is NotFound
                 // even when the device is offline.
                 if (done.IsNetworkError())
                 {
                     if (errorEvent)
                         errorEvent(AssetBundleException(ErrorType::NotFound));
                 }
                 else if (done.Bundle())
                 {
                     if (completedEvent)
                         completedEvent(done.Bundle());
                 }
                 else if (errorEvent)
                 {
                     errorEvent(AssetBundleException(ErrorType::Null));
                 }
             });
}

} // namespace QN::AssetBundle
