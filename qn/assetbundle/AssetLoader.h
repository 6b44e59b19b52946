#pragma once
// The class-level entry point of the asset-bundle framework. It creates the
// one loader of the run, of the variant the configuration's LoadType names,
// forwards plain calls to it and wraps loads, scene loads and downloads as
// cold observable streams: nothing happens until a subscriber comes, every
// subscription starts its own request, and disposing a subscription never
// cancels a request. Stream errors are AssetBundleException values.
#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/rx/Rx.h"
#include "qn/assetbundle/AssetLoaderBase.h"
#include "qn/assetbundle/NameUtil.h"
#include "qn/assetbundle/OptimizedAssetLoaderBase.h"

namespace QN::AssetBundle
{

class AssetLoader
{
public:
    using RetryHandlingId = Engine::Signal<>::Id;

    // The current loader, created when there is none; nullptr for a LoadType without a variant.
    static AssetLoaderBase* Loader();

    static const std::optional<std::vector<std::string>>& Variants() { return variants; }
    static void SetVariants(std::optional<std::vector<std::string>> value) { variants = std::move(value); }

    // The global retry decision, used when a request brings none of its own.
    static RetryHandlingId AddRetryHandlingEvent(RetryHandlingDelegate handler);
    static void RemoveRetryHandlingEvent(RetryHandlingId id);
    static void ClearRetryHandlingEvents();
    // Runs the decision for a failed load: the request's own, else the global
    // ones. Exactly one of the three actions takes effect. With no decision at
    // all the load is ignored, with one log line, so the queue never stays paused.
    static void RetryHandling(const AssetBundleException& exception, Action retryEvent, Action errorEvent,
                              Action ignoreEvent, const RetryHandlingDelegate& customRetryHandlingEvent);

    static void Initialize(Action completedEvent = {}, ErrorEvent errorEvent = {});
    static bool IsLoading();
    static std::optional<AssetBundleException> Exception();
    // The loader's record list, or nullptr when no loader exists (does not create one).
    static const std::list<CachedAssetBundleData::Ptr>* CachedAssetList();
    static void LoadScene(const std::string& assetBundleName,
                          Engine::LoadSceneMode sceneMode = Engine::LoadSceneMode::Additive,
                          SceneCompletedEvent completedEvent = {}, ErrorEvent errorEvent = {});
    static void UnloadScene(const std::string& assetBundleName, bool isUnloadScene = true,
                            Action completedEvent = {});
    static void UnloadAsset(const std::string& assetBundleName, bool isForceRelease = false,
                            bool unloadFlag = false);
    static float DownloadProgress();
    static float DownloadProgress(const std::string& assetBundleName);
    static bool IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies = true);
    // Releases the loader (records, manifest, its scene object); the next use creates a new one.
    static void Release();

    // The asset, then completes; or the AssetBundleException as error.
    template <class T>
    static Engine::Rx::Observable<std::shared_ptr<T>>
    LoadAsObservable(const std::string& assetBundleName, const std::string& assetName,
                     bool isAutoUnload = false, RetryHandlingDelegate retryHandlingEvent = {})
    {
        return Engine::Rx::Create<std::shared_ptr<T>>(
            [=](Engine::Rx::ObserverPtr<std::shared_ptr<T>> observer)
            {
                AssetLoaderBase* loader = RequireLoader(observer);
                if (loader == nullptr)
                    return;
                loader->Load<T>(assetBundleName, assetName, isAutoUnload, Emitter<T>(observer),
                                ErrorTo(observer), retryHandlingEvent);
            });
    }
    template <class T>
    static Engine::Rx::Observable<std::shared_ptr<T>>
    LoadAsObservable(const std::string& assetBundleName, const char* assetName, bool isAutoUnload = false,
                     RetryHandlingDelegate retryHandlingEvent = {})
    {
        return LoadAsObservable<T>(assetBundleName, std::string(assetName), isAutoUnload,
                                   std::move(retryHandlingEvent));
    }
    // The bundle's main asset (named like the last segment of the bundle name).
    template <class T>
    static Engine::Rx::Observable<std::shared_ptr<T>>
    LoadAsObservable(const std::string& assetBundleName, bool isAutoUnload = false,
                     RetryHandlingDelegate retryHandlingEvent = {})
    {
        return Engine::Rx::Create<std::shared_ptr<T>>(
            [=](Engine::Rx::ObserverPtr<std::shared_ptr<T>> observer)
            {
                AssetLoaderBase* loader = RequireLoader(observer);
                if (loader == nullptr)
                    return;
                loader->Load<T>(assetBundleName, isAutoUnload, Emitter<T>(observer), ErrorTo(observer),
                                retryHandlingEvent);
            });
    }
    // One array of assets in the order of `assetNames` (null for a missing one).
    template <class T>
    static Engine::Rx::Observable<std::vector<std::shared_ptr<T>>>
    LoadAsObservable(const std::string& assetBundleName, const std::vector<std::string>& assetNames,
                     bool isAutoUnload = true, RetryHandlingDelegate retryHandlingEvent = {})
    {
        using Array = std::vector<std::shared_ptr<T>>;
        if (dynamic_cast<OptimizedAssetLoaderBase*>(Loader()) != nullptr)
            return Engine::Rx::Create<Array>(
                [=](Engine::Rx::ObserverPtr<Array> observer)
                {
                    auto* loader = dynamic_cast<OptimizedAssetLoaderBase*>(RequireLoader(observer));
                    if (loader == nullptr)
                        return;
                    loader->Load<T>(
                        assetBundleName, assetNames, isAutoUnload,
                        [observer](Array assets)
                        {
                            try
                            {
                                observer->OnNext(assets);
                            }
                            catch (...)
                            {
                                observer->OnError(std::current_exception());
                                return;
                            }
                            observer->OnCompleted();
                        },
                        ErrorTo(observer), retryHandlingEvent);
                });
        // One load per name, put back in input order.
        using Tagged = std::pair<std::size_t, std::shared_ptr<T>>;
        std::vector<Engine::Rx::Observable<Tagged>> loads;
        for (std::size_t i = 0; i < assetNames.size(); ++i)
            loads.push_back(LoadAsObservable<T>(assetBundleName, assetNames[i], false)
                                .Select([i](const std::shared_ptr<T>& asset) { return Tagged(i, asset); }));
        return Engine::Rx::Merge(std::move(loads))
            .ToList()
            .Select(
                [](std::vector<Tagged> tagged)
                {
                    std::sort(tagged.begin(), tagged.end(),
                              [](const Tagged& a, const Tagged& b) { return a.first < b.first; });
                    Array assets;
                    for (auto& [at, asset] : tagged)
                        assets.push_back(asset);
                    return assets;
                });
    }
    // One unit when the bundle's scene (named like the last segment) is loaded.
    static Engine::Rx::Observable<Engine::Rx::Unit>
    LoadSceneAsObservable(const std::string& assetBundleName,
                          Engine::LoadSceneMode sceneMode = Engine::LoadSceneMode::Additive);
    // Progress values between 0 and 1, ending with 1.
    static Engine::Rx::Observable<float> DownloadAsObservable(const std::string& assetBundleName,
                                                              RetryHandlingDelegate retryHandlingEvent = {});
    // One unit on the first frame in which the loader is not loading.
    static Engine::Rx::Observable<Engine::Rx::Unit> LoadCompletedAsObservable();

private:
    template <class V> static AssetLoaderBase* RequireLoader(const Engine::Rx::ObserverPtr<V>& observer)
    {
        AssetLoaderBase* loader = Loader();
        if (loader == nullptr)
            observer->OnError(std::make_exception_ptr(
                std::runtime_error("asset loader: the configured LoadType has no loader variant")));
        return loader;
    }
    template <class T>
    static std::function<void(std::shared_ptr<T>)>
    Emitter(Engine::Rx::ObserverPtr<std::shared_ptr<T>> observer)
    {
        return [observer](std::shared_ptr<T> asset)
        {
            observer->OnNext(asset);
            observer->OnCompleted();
        };
    }
    template <class V> static ErrorEvent ErrorTo(Engine::Rx::ObserverPtr<V> observer)
    {
        return [observer](const AssetBundleException& e) { observer->OnError(std::make_exception_ptr(e)); };
    }

    static inline Engine::WeakRef<AssetLoaderBase> loader;
    static inline std::optional<std::vector<std::string>> variants;
    // The handlers of AddRetryHandlingEvent.
    static inline Engine::Signal<const AssetBundleException&, Action, Action, Action> retryHandlingEvent{
        "retry handling handler"};
};

} // namespace QN::AssetBundle
