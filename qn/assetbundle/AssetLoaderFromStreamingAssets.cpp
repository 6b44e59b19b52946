/*
 * Reads bundles and manifests from local storage and hands each result, or an error kind, to the
 * caller's callbacks. For bundles the base class's LoadBundle drives the transfer: it starts the
 * request through SendBundleRequest, polls it, and asks Classify how it ended. Both manifest loads
 * go through WhenDone instead, so no stall limit applies to them.
 */
#include "qn/assetbundle/AssetLoaderFromStreamingAssets.h"

#include "qn/assetbundle/AssetBundleLog.h"

namespace QN::AssetBundle
{
namespace
{

// A local address as the transfer layer takes it: file paths become file:// addresses.
std::string LocalUrl(const std::string& address)
{
    // An address that already carries a scheme passes through unchanged; prefixing it again would
    // break it.
    if (address.find("://") != std::string::npos)
        return address;
    return Engine::WebRequest::FileUrl(address);
}

} // namespace

std::shared_ptr<Engine::BundleRequest>
AssetLoaderFromStreamingAssets::SendBundleRequest(const std::string& url, const BundleHash&)
{
    return Engine::BundleRequest::Local(url);
}

std::optional<ErrorType> AssetLoaderFromStreamingAssets::Classify(const Engine::BundleRequest& request,
                                                                  bool stalled) const
{
    // Tested before the bundle, because a stalled request has not finished and would otherwise be
    // reported as Null.
    if (stalled)
        return ErrorType::Timeout;
    if (request.Bundle())
        return std::nullopt;
    return ErrorType::Null;
}

void AssetLoaderFromStreamingAssets::LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                                                  ErrorEvent errorEvent)
{
    WhenDone(Engine::BundleRequest::Local(url), [completedEvent, errorEvent](Engine::BundleRequest& done)
             { DeliverManifestBundle(done, completedEvent, errorEvent); });
}

void AssetLoaderFromStreamingAssets::LoadCustomManifest(const std::string& url,
                                                        ManifestCompletedEvent completedEvent,
                                                        ErrorEvent errorEvent)
{
    auto request = Engine::WebRequest::Get(LocalUrl(url));
    request->Send();
    WhenDone(request,
             [url, completedEvent, errorEvent](Engine::WebRequest& done)
             {
                 // The transport's cause is logged here because ReadManifest sees only the empty
                 // bytes. The error callback is left to ReadManifest, so the caller hears of the
                 // failure once.
                 if (done.IsNetworkError())
                     AssetBundleLog::Error(done.Error(), url, nullptr);
                 ReadManifest(done.IsNetworkError() ? Engine::WebRequest::Bytes{} : done.Body(), url,
                              completedEvent, errorEvent);
             });
}

} // namespace QN::AssetBundle
