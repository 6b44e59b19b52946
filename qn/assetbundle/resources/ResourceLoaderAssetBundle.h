#pragma once
// Whole bundles by name below UrlRoot, through the cache-or-download request
// (unversioned, cache version 0). Disposing a resource unloads the bundle
// with every object taken out of it. Synchronous loading is not supported.
#include <memory>
#include <string>

#include "qn/assetbundle/AssetBundleTypes.h"
#include "qn/assetbundle/resources/IResourceLoader.h"

namespace QN::AssetBundle
{

class ResourceLoaderAssetBundle : public virtual IResourceLoader<BundlePtr>
{
public:
    ResourceLoaderAssetBundle() = default;
    explicit ResourceLoaderAssetBundle(std::string urlRoot)
        : urlRoot(std::move(urlRoot))
    {
    }
    virtual const std::string& UrlRoot() const { return urlRoot; }

    // Fails with the request's error text when no bundle arrives.
    Engine::Rx::Observable<ResourcePtr<BundlePtr>> LoadAsync(const std::string& name) override;
    // Throws std::logic_error: bundles load asynchronously only.
    ResourcePtr<BundlePtr> Load(const std::string& name) override;

private:
    std::string urlRoot;
};

} // namespace QN::AssetBundle
