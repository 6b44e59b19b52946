#pragma once
// Assets of type A from a folder of the built-in resources. Disposing a
// resource unloads (destroys) that asset.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/LogSink.h"
#include "qn/assetbundle/AssetLoaderBase.h"
#include "qn/assetbundle/BuiltinResources.h"
#include "qn/assetbundle/DisposableResource.h"
#include "qn/assetbundle/resources/IResourceLoader.h"
#include "qn/assetbundle/resources/PathJoin.h"

namespace QN::AssetBundle
{

template <class A> class ResourcesDirLoader : public virtual IResourceLoader<std::shared_ptr<A>>
{
public:
    using Value = std::shared_ptr<A>;

    explicit ResourcesDirLoader(std::optional<std::string> rootDir = std::string())
    {
        if (!rootDir)
            throw std::invalid_argument("rootDir");
        this->rootDir = std::move(*rootDir);
    }

    // Loaded on the next frame; none when nothing was found.
    Engine::Rx::Observable<ResourcePtr<Value>> LoadAsync(const std::string& name) override
    {
        const std::string path = PathJoin::Join(rootDir, name);
        return Engine::Rx::NextFrame()
            .Select([path](Engine::Rx::Unit) { return LoadPath(path); })
            .DoOnError(
                [path](std::exception_ptr e)
                {
                    Engine::Log::Write(Engine::Log::Level::Warning,
                                       "resource \"" + path + "\": " + Engine::Rx::ErrorMessage(e));
                })
            .Share();
    }
    ResourcePtr<Value> Load(const std::string& name) override
    {
        return LoadPath(PathJoin::Join(rootDir, name));
    }

    static ResourcePtr<Value> CreateDiposableAsset(const std::optional<Engine::LoadedAsset>& resource)
    {
        if (!resource)
            return nullptr;
        Value asset = Engine::AssetTypes::As<A>(*resource);
        if (!asset)
            return nullptr;
        return DisposableResource::Create<Value>(
            Engine::Rx::Disposable::Create([loaded = *resource] { BuiltinResources::Unload(loaded); }),
            asset);
    }

private:
    static ResourcePtr<Value> LoadPath(const std::string& path)
    {
        return CreateDiposableAsset(BuiltinResources::Load(path, AssetTypeName<A>()));
    }
    std::string rootDir;
};

} // namespace QN::AssetBundle
