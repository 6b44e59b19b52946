#pragma once
// Resource loaders turn a name into a loaded value wrapped in a disposable
// resource, at once (Load) or as a stream (LoadAsync). Whoever receives a
// resource owns it and disposes it when done. A null resource is "none".
#include <string>
#include <vector>

#include "engine/rx/Rx.h"
#include "qn/assetbundle/IDisposableResource.h"

namespace QN::AssetBundle
{

template <class T> class ISyncResourceLoader
{
public:
    virtual ~ISyncResourceLoader() = default;
    virtual ResourcePtr<T> Load(const std::string& name) = 0;
};

template <class T> class IResourceLoader : public ISyncResourceLoader<T>
{
public:
    virtual Engine::Rx::Observable<ResourcePtr<T>> LoadAsync(const std::string& name) = 0;
};

// Loads a batch in one go: one array in the order of the names.
template <class T> class IOptimizedResourceLoader : public virtual IResourceLoader<T>
{
public:
    using IResourceLoader<T>::LoadAsync;
    virtual Engine::Rx::Observable<std::vector<ResourcePtr<T>>>
    LoadAsync(const std::vector<std::string>& names) = 0;
};

template <class T> class ICachedResourceLoader : public virtual IResourceLoader<T>
{
public:
    virtual void UnloadAll() = 0;
    virtual void Dispose() = 0;
};

template <class T> using ResourceLoaderPtr = std::shared_ptr<IResourceLoader<T>>;

} // namespace QN::AssetBundle
