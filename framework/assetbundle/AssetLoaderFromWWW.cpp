/*
 * Fetches bundles through the engine's cache-or-download request, keyed by address and version,
 * and sorts failures by whether the network can be reached. The manifest takes its own route: its
 * address changes with the clock, and its result does not pass through Classify.
 */
#include "framework/assetbundle/AssetLoaderFromWWW.h"

#include <ctime>

#include <fmt/chrono.h>

#include "engine/net/Reachability.h"
#include "framework/assetbundle/LoaderInstance.h"

namespace QN::AssetBundle
{

AssetLoaderFromWWW* AssetLoaderFromWWW::CreateInstance()
{
    return CreateLoaderInstance(instance, FullName);
}

std::shared_ptr<Engine::BundleRequest> AssetLoaderFromWWW::SendBundleRequest(const std::string& url,
                                                                             const BundleHash& version)
{
    return Engine::BundleRequest::CacheOrDownload(url, version);
}

std::optional<ErrorType> AssetLoaderFromWWW::Classify(const Engine::BundleRequest& request, bool) const
{
    // The error text is tested before the bundle, and reachability is asked only now, when the
    // result is classified. While the network is reachable, every transfer error counts as
    // NotFound, whatever its text.
    if (!request.Error().empty())
        return Engine::Reachability::IsReachable() ? ErrorType::NotFound : ErrorType::NotConnected;
    if (request.Bundle())
        return std::nullopt;
    return ErrorType::Null;
}

void AssetLoaderFromWWW::LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                                      ErrorEvent errorEvent)
{
    // The local time, from year down to second, is added as 14 digits, so requests made in
    // different seconds have different addresses.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    WhenDone(Engine::BundleRequest::CacheOrDownload(fmt::format("{0}?t={1:%Y%m%d%H%M%S}", url, local),
                                                    BundleHash{}),
             [completedEvent, errorEvent](Engine::BundleRequest& done)
             {
                 if (done.Bundle())
                 {
                     if (completedEvent)
                         completedEvent(done.Bundle());
                 }
                 else if (errorEvent)
                 {
                     // Whatever the cause, a missing bundle is reported as Null, even with no
                     // connection.
                     errorEvent(AssetBundleException(ErrorType::Null));
                 }
             });
}

} // namespace QN::AssetBundle
