#pragma once
// One load per name, shared by reference count: while any handle for a name
// is alive the name is loaded once and every further request gets a new
// handle of the same resource; the resource is disposed, and the name
// forgotten, when the last handle is disposed. UnloadAll disposes every
// resource at once; handles still held then release nothing more.
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/LogSink.h"
#include "qn/assetbundle/DisposableResource.h"
#include "qn/assetbundle/RefCountDisposableResource.h"
#include "qn/assetbundle/resources/BatchLoad.h"
#include "qn/assetbundle/resources/IResourceLoader.h"

namespace QN::AssetBundle
{

template <class T> class RefCountLoader : public ICachedResourceLoader<T>, public IOptimizedResourceLoader<T>
{
public:
    explicit RefCountLoader(ResourceLoaderPtr<T> source)
        : srcLoader(std::move(source))
        , state(std::make_shared<State>())
    {
        if (!srcLoader)
            throw std::invalid_argument("source");
    }

    Engine::Rx::Observable<ResourcePtr<T>> LoadAsync(const std::string& name) override
    {
        std::string names = "{ ";
        for (const auto& [cached, entry] : state->refCountCache)
            names += ", " + cached;
        Engine::Log::Write(Engine::Log::Level::Info, names + " }");
        if (auto found = state->refCountCache.find(name); found != state->refCountCache.end())
            return Engine::Rx::Return(found->second->GetDisposableResource());
        std::weak_ptr<State> weak = state;
        return srcLoader->LoadAsync(name).Select([weak, name](const ResourcePtr<T>& r)
                                                 { return OnEndLoading(weak, name, r); });
    }

    ResourcePtr<T> Load(const std::string& name) override
    {
        std::lock_guard lock(state->mutex);
        if (auto found = state->refCountCache.find(name); found != state->refCountCache.end())
            return found->second->GetDisposableResource();
        return OnEndLoading(state, name, srcLoader->Load(name));
    }

    Engine::Rx::Observable<std::vector<ResourcePtr<T>>>
    LoadAsync(const std::vector<std::string>& names) override
    {
        std::vector<std::size_t> cachedPositions, loadPositions;
        std::vector<std::string> loadNames;
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            if (state->refCountCache.contains(names[i]))
                cachedPositions.push_back(i);
            else
            {
                loadPositions.push_back(i);
                loadNames.push_back(names[i]);
            }
        }
        std::weak_ptr<State> weak = state;
        return Batch::LoadAsync(srcLoader, loadNames)
            .Select(
                [weak, names, cachedPositions, loadPositions](const std::vector<ResourcePtr<T>>& loaded)
                {
                    std::vector<ResourcePtr<T>> resources(names.size());
                    for (std::size_t i = 0; i < loadPositions.size() && i < loaded.size(); ++i)
                        resources.at(loadPositions[i]) =
                            OnEndLoading(weak, names[loadPositions[i]], loaded[i]);
                    auto current = weak.lock();
                    for (std::size_t at : cachedPositions)
                    {
                        if (!current)
                            break;
                        std::lock_guard lock(current->mutex);
                        if (auto found = current->refCountCache.find(names[at]);
                            found != current->refCountCache.end())
                            resources.at(at) = found->second->GetDisposableResource();
                    }
                    return resources;
                });
    }

    void UnloadAll() override
    {
        std::map<std::string, std::shared_ptr<RefCountDisposableResource<T>>> entries;
        {
            std::lock_guard lock(state->mutex);
            entries.swap(state->refCountCache);
        }
        for (auto& [name, entry] : entries)
            entry->DisposeForce();
    }
    void Dispose() override { UnloadAll(); }

    bool IsHeld(const std::string& name) const
    {
        std::lock_guard lock(state->mutex);
        return state->refCountCache.contains(name);
    }

private:
    struct State
    {
        std::recursive_mutex mutex;
        std::map<std::string, std::shared_ptr<RefCountDisposableResource<T>>> refCountCache;
    };

    static ResourcePtr<T> OnEndLoading(const std::weak_ptr<State>& weak, const std::string& name,
                                       ResourcePtr<T> r)
    {
        if (!r)
        {
            Engine::Log::Write(Engine::Log::Level::Warning, "resource is not found!:" + name);
            return nullptr;
        }
        auto state = weak.lock();
        if (!state)
            return r;
        std::lock_guard lock(state->mutex);
        if (auto found = state->refCountCache.find(name); found != state->refCountCache.end())
        {
            r->Dispose();
            return found->second->GetDisposableResource();
        }
        auto entry = std::make_shared<std::weak_ptr<RefCountDisposableResource<T>>>();
        auto counted = DisposableResource::RefCount<T>(DisposableResource::DoOnDispose<T>(
            r,
            [weak, name, entry]
            {
                auto owner = weak.lock();
                if (!owner)
                    return;
                std::lock_guard inner(owner->mutex);
                // Only this load's entry: a later load of the same name stays.
                if (auto found = owner->refCountCache.find(name);
                    found != owner->refCountCache.end() && found->second == entry->lock())
                    owner->refCountCache.erase(found);
            }));
        *entry = counted;
        state->refCountCache.emplace(name, counted);
        ResourcePtr<T> handle = counted->GetDisposableResource();
        counted->Dispose();
        return handle;
    }

    const ResourceLoaderPtr<T> srcLoader;
    const std::shared_ptr<State> state;
};

} // namespace QN::AssetBundle
