#pragma once
// Batch loading from any loader: its own batch form when it has one, else one
// load per name merged and put back in input order. Fails as soon as one fails.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "qn/assetbundle/resources/IResourceLoader.h"

namespace QN::AssetBundle::Batch
{

template <class T>
Engine::Rx::Observable<std::vector<ResourcePtr<T>>> LoadAsync(const ResourceLoaderPtr<T>& src,
                                                              const std::vector<std::string>& names)
{
    if (auto optimized = std::dynamic_pointer_cast<IOptimizedResourceLoader<T>>(src))
        return optimized->LoadAsync(names);
    if (names.empty())
        return Engine::Rx::Return(std::vector<ResourcePtr<T>>{});
    using Tagged = std::pair<std::size_t, ResourcePtr<T>>;
    std::vector<Engine::Rx::Observable<Tagged>> loads;
    for (std::size_t i = 0; i < names.size(); ++i)
        loads.push_back(
            src->LoadAsync(names[i]).Select([i](const ResourcePtr<T>& r) { return Tagged(i, r); }));
    return Engine::Rx::Merge(std::move(loads))
        .ToList()
        .Select(
            [](std::vector<Tagged> tagged)
            {
                std::stable_sort(tagged.begin(), tagged.end(),
                                 [](const Tagged& a, const Tagged& b) { return a.first < b.first; });
                std::vector<ResourcePtr<T>> resources;
                for (auto& entry : tagged)
                    resources.push_back(std::move(entry.second));
                return resources;
            });
}

} // namespace QN::AssetBundle::Batch
