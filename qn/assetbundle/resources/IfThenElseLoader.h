#pragma once
// Chooses between two loaders by name. The batch form splits the names by
// the predicate (asked twice per name, once for each group: it must answer
// the same both times), loads both groups and puts the results back in input order.
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "qn/assetbundle/resources/BatchLoad.h"
#include "qn/assetbundle/resources/IResourceLoader.h"

namespace QN::AssetBundle
{

template <class T> class IfThenElseLoader : public IOptimizedResourceLoader<T>
{
public:
    IfThenElseLoader(std::function<bool(const std::string&)> pred, ResourceLoaderPtr<T> ifTrue,
                     ResourceLoaderPtr<T> ifFalse)
        : pred(std::move(pred))
        , ifTrue(std::move(ifTrue))
        , ifFalse(std::move(ifFalse))
    {
    }
    Engine::Rx::Observable<ResourcePtr<T>> LoadAsync(const std::string& name) override
    {
        return (pred(name) ? ifTrue : ifFalse)->LoadAsync(name);
    }
    ResourcePtr<T> Load(const std::string& name) override
    {
        return (pred(name) ? ifTrue : ifFalse)->Load(name);
    }

    Engine::Rx::Observable<std::vector<ResourcePtr<T>>>
    LoadAsync(const std::vector<std::string>& names) override
    {
        std::vector<std::size_t> truePositions, falsePositions;
        std::vector<std::string> trueNames, falseNames;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (pred(names[i]))
            {
                truePositions.push_back(i);
                trueNames.push_back(names[i]);
            }
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!pred(names[i]))
            {
                falsePositions.push_back(i);
                falseNames.push_back(names[i]);
            }
        const std::size_t count = names.size();
        return Engine::Rx::Zip(Batch::LoadAsync(ifTrue, trueNames), Batch::LoadAsync(ifFalse, falseNames))
            .Select(
                [truePositions, falsePositions,
                 count](const std::tuple<std::vector<ResourcePtr<T>>, std::vector<ResourcePtr<T>>>& both)
                {
                    std::vector<ResourcePtr<T>> resources(count);
                    const auto& [trueResources, falseResources] = both;
                    for (std::size_t i = 0; i < truePositions.size() && i < trueResources.size(); ++i)
                        resources.at(truePositions[i]) = trueResources[i];
                    for (std::size_t i = 0; i < falsePositions.size() && i < falseResources.size(); ++i)
                        resources.at(falsePositions[i]) = falseResources[i];
                    return resources;
                });
    }

private:
    const std::function<bool(const std::string&)> pred;
    const ResourceLoaderPtr<T> ifTrue;
    const ResourceLoaderPtr<T> ifFalse;
};

} // namespace QN::AssetBundle
