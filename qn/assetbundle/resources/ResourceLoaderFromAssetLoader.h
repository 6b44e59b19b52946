#pragma once
// Assets of type A out of one bundle through the AssetLoader facade. A single
// load's resource owns the bundle hold that load took: disposing it releases
// that hold. The batch form loads with auto-unload (one hold, released once
// the assets are out), so its resources own no hold and release none.
// Synchronous loading is not supported.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LogSink.h"
#include "qn/assetbundle/AssetLoader.h"
#include "qn/assetbundle/DisposableResource.h"
#include "qn/assetbundle/resources/IResourceLoader.h"

namespace QN::AssetBundle
{

template <class A> class ResourceLoaderFromAssetLoader : public IOptimizedResourceLoader<std::shared_ptr<A>>
{
public:
    using Value = std::shared_ptr<A>;
    ResourceLoaderFromAssetLoader(std::string assetBundleName, bool unloadFlag)
        : assetBundleName(std::move(assetBundleName))
        , unloadFlag(unloadFlag)
    {
    }

    Engine::Rx::Observable<ResourcePtr<Value>> LoadAsync(const std::string& name) override
    {
        const std::string bundle = assetBundleName;
        const bool flag = unloadFlag;
        return AssetLoader::LoadAsObservable<A>(bundle, name, false)
            .Select([bundle, flag](const Value& asset)
                    { return CreateDisposableAsset(asset, bundle, flag); });
    }
    ResourcePtr<Value> Load(const std::string&) override
    {
        Engine::Log::Write(Engine::Log::Level::Error, "not support assetbundle sync load");
        return nullptr;
    }
    Engine::Rx::Observable<std::vector<ResourcePtr<Value>>>
    LoadAsync(const std::vector<std::string>& names) override
    {
        return AssetLoader::LoadAsObservable<A>(assetBundleName, names, true)
            .Select(
                [](const std::vector<Value>& assets)
                {
                    std::vector<ResourcePtr<Value>> resources;
                    for (const Value& asset : assets)
                        resources.push_back(
                            asset ? DisposableResource::Create<Value>(Engine::Rx::Disposable(), asset)
                                  : nullptr);
                    return resources;
                });
    }

    // None for an absent asset; otherwise the asset with one hold on `name` to release.
    static ResourcePtr<Value> CreateDisposableAsset(const Value& asset, const std::string& name,
                                                    bool unloadFlag)
    {
        if (!asset)
            return nullptr;
        return DisposableResource::Create<Value>(
            Engine::Rx::Disposable::Create([name, unloadFlag]
                                           { AssetLoader::UnloadAsset(name, false, unloadFlag); }),
            asset);
    }

private:
    const std::string assetBundleName;
    const bool unloadFlag;
};

} // namespace QN::AssetBundle
