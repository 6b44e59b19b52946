#include "framework/assetbundle/AssetLoaderFromWWW.h"

#include "engine/net/Reachability.h"

namespace QN::AssetBundle
{

std::shared_ptr<Engine::BundleRequest> AssetLoaderFromWWW::SendBundleRequest(const std::string& url,
                                                                             const BundleHash& version)
{
    return Engine::BundleRequest::CacheOrDownload(url, version);
}

std::optional<ErrorType> AssetLoaderFromWWW::Classify(const Engine::BundleRequest& request, bool) const
{
    if (!request.Error().empty())
        return Engine::Reachability::IsReachable() ? ErrorType::NotFound : ErrorType::NotConnected;
    if (request.Bundle())
        return std::nullopt;
    return ErrorType::Null;
}

void AssetLoaderFromWWW::LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                                      ErrorEvent errorEvent)
{
    WhenDone(Engine::BundleRequest::CacheOrDownload(TimeStampedUrl(url), BundleHash{}),
             [completedEvent, errorEvent](Engine::BundleRequest& done)
             { DeliverManifestBundle(done, completedEvent, errorEvent); });
}

} // namespace QN::AssetBundle
