#pragma once
// A cache whose first requester owns the resource: the first load of a name
// is stored as a borrowed entry (its disposal does nothing) and its owner gets
// a wrapper that, when disposed, evicts the name and releases the resource.
// Everybody else borrows the cached value. UnloadAll forgets the entries
// without releasing anything; an owner disposed later finds its name gone and
// releases nothing either. The map is locked while entries are stored or evicted.
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "qn/assetbundle/DisposableResource.h"
#include "qn/assetbundle/resources/IResourceLoader.h"

namespace QN::AssetBundle
{

template <class T> class CachedResourceLoader : public ICachedResourceLoader<T>
{
public:
    explicit CachedResourceLoader(ResourceLoaderPtr<T> source)
        : source(std::move(source))
        , state(std::make_shared<State>())
    {
    }

    Engine::Rx::Observable<ResourcePtr<T>> LoadAsync(const std::string& name) override
    {
        if (auto cached = Find(name))
            return Engine::Rx::Return(cached);
        std::weak_ptr<State> weak = state;
        return source->LoadAsync(name)
            .Select([weak, name](const ResourcePtr<T>& resource)
                    { return CacheAndCreateDisposableResouce(weak, resource, name); })
            .PublishLast()
            .RefCount();
    }

    ResourcePtr<T> Load(const std::string& name) override
    {
        if (name.empty())
            throw std::invalid_argument("name");
        if (auto cached = Find(name))
            return cached;
        return CacheAndCreateDisposableResouce(state, source->Load(name), name);
    }

    void UnloadAll() override
    {
        std::map<std::string, ResourcePtr<T>> entries;
        {
            std::lock_guard lock(state->mutex);
            entries.swap(state->cache);
        }
        for (auto& [name, entry] : entries)
            entry->Dispose();
    }
    void Dispose() override { UnloadAll(); }

    std::size_t CachedCount() const
    {
        std::lock_guard lock(state->mutex);
        return state->cache.size();
    }

private:
    struct State
    {
        std::recursive_mutex mutex;
        std::map<std::string, ResourcePtr<T>> cache;
    };

    ResourcePtr<T> Find(const std::string& name) const
    {
        auto found = state->cache.find(name);
        return found == state->cache.end() ? nullptr : found->second;
    }

    static ResourcePtr<T> CacheAndCreateDisposableResouce(const std::weak_ptr<State>& weak,
                                                          ResourcePtr<T> resource, const std::string& name)
    {
        if (name.empty())
            throw std::invalid_argument("name");
        if (!resource)
            return nullptr;
        auto state = weak.lock();
        if (!state)
            return resource; // the loader is gone: the caller owns the resource alone
        std::lock_guard lock(state->mutex);
        if (auto found = state->cache.find(name); found != state->cache.end())
        {
            resource->Dispose();
            return found->second;
        }
        const T value = resource->Value();
        state->cache.emplace(name, DisposableResource::Create<T>(Engine::Rx::Disposable(), value));
        return DisposableResource::Create<T>(Engine::Rx::Disposable::Create(
                                                 [weak, name, resource]
                                                 {
                                                     auto owner = weak.lock();
                                                     if (!owner)
                                                         return;
                                                     std::lock_guard inner(owner->mutex);
                                                     if (owner->cache.erase(name) > 0)
                                                         resource->Dispose();
                                                 }),
                                             value);
    }

    const ResourceLoaderPtr<T> source;
    const std::shared_ptr<State> state;
};

} // namespace QN::AssetBundle
