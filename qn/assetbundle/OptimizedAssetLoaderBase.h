/*
 * Adapts a typed request for several assets to one untyped virtual call. Load passes the name of T
 * to LoadAssets, which a derived loader implements, and turns the slots that come back into typed
 * pointers before calling the caller's completion.
 */
#pragma once
// A loader that can take several assets out of one bundle in one request.
#include <memory>
#include <string>
#include <vector>

#include "qn/assetbundle/AssetLoaderBase.h"

namespace QN::AssetBundle
{

class OptimizedAssetLoaderBase : public AssetLoaderBase
{
public:
    // The assets in the order of `assetNames`; a missing one is a null slot.
    template <class T>
    void Load(const std::string& assetBundleName, const std::vector<std::string>& assetNames,
              bool isAutoUnload, std::function<void(std::vector<std::shared_ptr<T>>)> completedEvent,
              ErrorEvent errorEvent, RetryHandlingDelegate retryHandlingEvent = {})
    {
        LoadAssets(
            AssetTypeName<T>(), assetBundleName, assetNames, isAutoUnload,
            [completedEvent =
                 std::move(completedEvent)](const std::vector<std::optional<Engine::LoadedAsset>>& found)
            {
                // One result per slot, nulls included, so each asset keeps the position it was
                // delivered in.
                std::vector<std::shared_ptr<T>> assets;
                assets.reserve(found.size());
                for (const auto& asset : found)
                    assets.push_back(asset ? Engine::AssetTypes::As<T>(*asset) : nullptr);
                // The completion callback may be empty; the result is then dropped.
                if (completedEvent)
                    completedEvent(std::move(assets));
            },
            std::move(errorEvent), std::move(retryHandlingEvent));
    }
    using AssetLoaderBase::Load;

    // Load keeps the slots exactly as given, so an implementation must answer one per requested
    // name, in the same order.
    virtual void LoadAssets(const std::string& typeName, const std::string& assetBundleName,
                            const std::vector<std::string>& assetNames, bool isAutoUnload,
                            AssetsCompletedEvent completedEvent, ErrorEvent errorEvent,
                            RetryHandlingDelegate retryHandlingEvent) = 0;
};

} // namespace QN::AssetBundle
