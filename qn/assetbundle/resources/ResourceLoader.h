#pragma once
// Factory of resource loaders and the batch load over any loader.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qn/assetbundle/resources/AnonymousResourceLoader.h"
#include "qn/assetbundle/resources/BatchLoad.h"
#include "qn/assetbundle/resources/CachedResourceLoader.h"
#include "qn/assetbundle/resources/IfThenElseLoader.h"
#include "qn/assetbundle/resources/RefCountLoader.h"
#include "qn/assetbundle/resources/ResourceLoaderFromAssetLoader.h"
#include "qn/assetbundle/resources/ResourceLoaderFromSingleAsset.h"

namespace QN::AssetBundle
{

struct ResourceLoader
{
    template <class T>
    static ResourceLoaderPtr<T> Create(typename AnonymousResourceLoader<T>::AsyncFunction loadAsync,
                                       typename AnonymousResourceLoader<T>::SyncFunction loadSync)
    {
        return std::make_shared<AnonymousResourceLoader<T>>(std::move(loadAsync), std::move(loadSync));
    }
    // The asynchronous form emits the synchronous result once and completes (also when it is none).
    template <class T>
    static ResourceLoaderPtr<T> Create(typename AnonymousResourceLoader<T>::SyncFunction loadSync)
    {
        auto sync = loadSync;
        return Create<T>([sync](const std::string& name) { return Engine::Rx::Return(sync(name)); },
                         std::move(loadSync));
    }
    template <class T>
    static std::shared_ptr<IfThenElseLoader<T>> If(std::function<bool(const std::string&)> pred,
                                                   ResourceLoaderPtr<T> then, ResourceLoaderPtr<T> else_)
    {
        return std::make_shared<IfThenElseLoader<T>>(std::move(pred), std::move(then), std::move(else_));
    }
    template <class T>
    static std::shared_ptr<CachedResourceLoader<T>> ToCacheLoader(ResourceLoaderPtr<T> loader)
    {
        return std::make_shared<CachedResourceLoader<T>>(std::move(loader));
    }
    template <class T> static std::shared_ptr<RefCountLoader<T>> ToRefCountLoader(ResourceLoaderPtr<T> loader)
    {
        return std::make_shared<RefCountLoader<T>>(std::move(loader));
    }
    // Assets of one bundle.
    template <class A>
    static std::shared_ptr<ResourceLoaderFromAssetLoader<A>>
    CreateFromAssetLoader(std::string assetBundleName, bool unlodFlag = true)
    {
        return std::make_shared<ResourceLoaderFromAssetLoader<A>>(std::move(assetBundleName), unlodFlag);
    }
    template <class A>
    static std::shared_ptr<ResourceLoaderFromAssetLoader<A>>
    CreateFromAssetLoader(const char* assetBundleName, bool unlodFlag = true)
    {
        return CreateFromAssetLoader<A>(std::string(assetBundleName), unlodFlag);
    }
    // One bundle per name, its main asset.
    template <class A>
    static std::shared_ptr<ResourceLoaderFromSingleAsset<A>> CreateFromAssetLoader(bool unloadFlag = true)
    {
        return std::make_shared<ResourceLoaderFromSingleAsset<A>>(std::nullopt, unloadFlag);
    }
    template <class T>
    static Engine::Rx::Observable<std::vector<ResourcePtr<T>>>
    LoadAsync(const ResourceLoaderPtr<T>& src, const std::vector<std::string>& names)
    {
        return Batch::LoadAsync(src, names);
    }
};

} // namespace QN::AssetBundle
