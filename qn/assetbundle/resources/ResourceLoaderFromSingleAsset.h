#pragma once
// One bundle per name: the resource is the main asset of the bundle at the
// name's path (below an optional root folder); disposing it releases the hold
// on that bundle. Synchronous loading is not supported.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/LogSink.h"
#include "qn/assetbundle/AssetLoader.h"
#include "qn/assetbundle/resources/IResourceLoader.h"
#include "qn/assetbundle/resources/PathJoin.h"
#include "qn/assetbundle/resources/ResourceLoaderFromAssetLoader.h"

namespace QN::AssetBundle
{

template <class A> class ResourceLoaderFromSingleAsset : public virtual IResourceLoader<std::shared_ptr<A>>
{
public:
    using Value = std::shared_ptr<A>;
    ResourceLoaderFromSingleAsset(std::optional<std::string> rootDir, bool unloadFlag)
        : rootDir(std::move(rootDir))
        , unloadFlag(unloadFlag)
    {
    }

    std::string BundlePath(const std::string& name) const
    {
        return rootDir ? PathJoin::JoinTrimmed(*rootDir, name) : name;
    }
    Engine::Rx::Observable<ResourcePtr<Value>> LoadAsync(const std::string& name) override
    {
        const std::string path = BundlePath(name);
        const bool flag = unloadFlag;
        return AssetLoader::LoadAsObservable<A>(path, false)
            .Select([path, flag](const Value& asset)
                    { return ResourceLoaderFromAssetLoader<A>::CreateDisposableAsset(asset, path, flag); });
    }
    ResourcePtr<Value> Load(const std::string&) override
    {
        Engine::Log::Write(Engine::Log::Level::Error,
                           "ResourceLoaderFromSingleAsset: not support assetbundle sync load");
        return nullptr;
    }

private:
    const std::optional<std::string> rootDir;
    const bool unloadFlag;
};

} // namespace QN::AssetBundle
