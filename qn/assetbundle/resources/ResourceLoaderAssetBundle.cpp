#include "qn/assetbundle/resources/ResourceLoaderAssetBundle.h"

#include <stdexcept>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleRequest.h"
#include "qn/assetbundle/DisposableResource.h"
#include "qn/assetbundle/resources/PathJoin.h"

namespace QN::AssetBundle
{

Engine::Rx::Observable<ResourcePtr<BundlePtr>> ResourceLoaderAssetBundle::LoadAsync(const std::string& name)
{
    const std::string url = PathJoin::Join(UrlRoot(), name);
    return Engine::Rx::Defer(
               [url]
               {
                   auto request = Engine::BundleRequest::CacheOrDownload(url, Engine::Hash128{});
                   return Engine::Rx::EveryUpdate()
                       .First([request](std::int64_t) { return request->IsDone(); })
                       .Select(
                           [request, url](std::int64_t) -> ResourcePtr<BundlePtr>
                           {
                               BundlePtr bundle = request->Bundle();
                               if (!bundle)
                                   throw std::runtime_error("bundle \"" + url +
                                                            "\" could not be loaded: " + request->Error());
                               return DisposableResource::Create<BundlePtr>(
                                   Engine::Rx::Disposable::Create([bundle] { bundle->Unload(true); }),
                                   bundle);
                           });
               })
        .Share();
}

ResourcePtr<BundlePtr> ResourceLoaderAssetBundle::Load(const std::string& name)
{
    throw std::logic_error("ResourceLoaderAssetBundle: bundle \"" + name +
                           "\" cannot be loaded synchronously; use LoadAsync");
}

} // namespace QN::AssetBundle
