#pragma once
// A loader made of two functions.
#include <functional>
#include <utility>

#include "qn/assetbundle/resources/IResourceLoader.h"

namespace QN::AssetBundle
{

template <class T> class AnonymousResourceLoader : public virtual IResourceLoader<T>
{
public:
    using AsyncFunction = std::function<Engine::Rx::Observable<ResourcePtr<T>>(const std::string&)>;
    using SyncFunction = std::function<ResourcePtr<T>(const std::string&)>;

    AnonymousResourceLoader(AsyncFunction async, SyncFunction sync)
        : async(std::move(async))
        , sync(std::move(sync))
    {
    }
    Engine::Rx::Observable<ResourcePtr<T>> LoadAsync(const std::string& name) override { return async(name); }
    ResourcePtr<T> Load(const std::string& name) override { return sync(name); }

private:
    const AsyncFunction async;
    const SyncFunction sync;
};

} // namespace QN::AssetBundle
