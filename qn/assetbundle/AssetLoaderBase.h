#pragma once
// The component that owns the framework's run-time state: the downloaded
// manifest, the list of bundle records and a queue that loads one bundle at a
// time, dependencies first, every frame.
//
// Loads are asked for with an asset type T (a type registered with
// Engine::AssetTypes); the variants work on the type's registered name, so
// every load form is one virtual operation whatever T is. Every load reports
// through its callbacks only and never throws at its caller.
//
// Per frame (Update): step A runs the deferred actions waiting for the
// manifest; step B starts the first record without a bundle when nothing is
// loading and no retry decision is pending; then the transfers in flight are
// watched.
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/bundle/AssetTypes.h"
#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "qn/assetbundle/AssetBundleTypes.h"
#include "qn/assetbundle/CachedAssetBundleData.h"
#include "qn/assetbundle/CustomAssetBundleManifest.h"

namespace QN::AssetBundle
{

// One asset taken out of a bundle or the built-in resources.
using AssetCompletedEvent = std::function<void(const Engine::LoadedAsset&)>;
// Assets in the order asked for; an absent one is an empty slot.
using AssetsCompletedEvent = std::function<void(const std::vector<std::optional<Engine::LoadedAsset>>&)>;
using SceneCompletedEvent = std::function<void(Engine::Scene*)>;
using ManifestCompletedEvent = std::function<void(std::shared_ptr<CustomAssetBundleManifest>)>;

// The registered asset-type name of T, empty when T has none (loads then find nothing).
template <class T> std::string AssetTypeName()
{
    return Engine::AssetTypes::NameOf<T>().value_or(std::string());
}

class AssetLoaderBase : public Engine::Component
{
public:
    static constexpr const char* ManifestBundleName = "AssetBundleManifest";

    virtual bool IsLoading() const;
    const std::optional<AssetBundleException>& Exception() const { return exception; }

    // The asset `assetName` of type T from the bundle.
    template <class T>
    void Load(const std::string& assetBundleName, const std::string& assetName, bool isAutoUnload,
              std::function<void(std::shared_ptr<T>)> completedEvent, ErrorEvent errorEvent,
              RetryHandlingDelegate retryHandlingEvent = {})
    {
        LoadAsset(AssetTypeName<T>(), assetBundleName, assetName, isAutoUnload,
                  Typed<T>(std::move(completedEvent)), std::move(errorEvent), std::move(retryHandlingEvent));
    }
    // The bundle's main asset: for bundles the asset named like the last "/"
    // segment of the bundle name, for built-in resources the resource at that path.
    template <class T>
    void Load(const std::string& assetBundleName, bool isAutoUnload,
              std::function<void(std::shared_ptr<T>)> completedEvent, ErrorEvent errorEvent,
              RetryHandlingDelegate retryHandlingEvent = {})
    {
        LoadMainAsset(AssetTypeName<T>(), assetBundleName, isAutoUnload, Typed<T>(std::move(completedEvent)),
                      std::move(errorEvent), std::move(retryHandlingEvent));
    }

    virtual void LoadAsset(const std::string& typeName, const std::string& assetBundleName,
                           const std::string& assetName, bool isAutoUnload,
                           AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                           RetryHandlingDelegate retryHandlingEvent) = 0;
    virtual void LoadMainAsset(const std::string& typeName, const std::string& assetBundleName,
                               bool isAutoUnload, AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                               RetryHandlingDelegate retryHandlingEvent) = 0;
    virtual void LoadScene(const std::string& assetBundleName, const std::string& sceneName,
                           Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent,
                           ErrorEvent errorEvent) = 0;

    // Loads the manifest once and starts the queue; at once when it is already there.
    virtual void Initialize(Action completedEvent, ErrorEvent errorEvent);
    virtual void UnloadScene(const std::string& assetBundleName, const std::string& sceneName,
                             bool isUnloadScene, Action completedEvent);
    // Requests the bundle only to have its file in the cache; releases it once
    // loaded, then calls completedEvent. Returns the record to follow its progress.
    virtual CachedAssetBundleData::Ptr Download(const std::string& assetBundleName, Action completedEvent,
                                                ErrorEvent errorEvent,
                                                RetryHandlingDelegate retryHandlingEvent);
    virtual float DownloadProgress() const;
    virtual float DownloadProgress(const std::string& assetBundleName) const;
    virtual bool IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies) const;
    // Releases every record once, empties the list, forgets the manifest and the deferred actions.
    virtual void Release();

    const std::list<CachedAssetBundleData::Ptr>& CachedAssetList() const { return cachedAssetList; }
    const CustomAssetBundleManifest* Manifest() const { return assetBundleManifest.get(); }
    // Releases one hold on the bundle's record (all of the record's with isForceRelease).
    void Unload(const std::string& mainAssetBundle, bool isForceRelease, bool unloadFlag);

    // The per-frame queue work (steps A and B); Update runs it once the manifest is there.
    void StepQueue();
    // Deferred actions waiting for a manifest (class-level, shared by the variants).
    static std::size_t PendingManifestActions() { return ManifestLoadedEvent().size(); }

protected:
    void Update() override;
    void OnDestroy() override;
    void SetException(std::optional<AssetBundleException> value) { exception = std::move(value); }

    virtual void LoadManifest(const std::string& url, BundleCompletedEvent completedEvent,
                              ErrorEvent errorEvent) = 0;
    virtual void LoadCustomManifest(const std::string& url, ManifestCompletedEvent completedEvent,
                                    ErrorEvent errorEvent) = 0;
    virtual void LoadBundle(const CachedAssetBundleData::Ptr& cachedAssetData,
                            BundleCompletedEvent completedEvent, ErrorEvent errorEvent) = 0;

    CachedAssetBundleData::Ptr Request(const std::string& assetBundleName,
                                       BundleCompletedEvent completedEvent, ErrorEvent errorEvent,
                                       RetryHandlingDelegate retryHandlingEvent);
    void LoadFile(const std::string& typeName, const std::string& assetBundleName,
                  const std::string& assetName, bool isAutoUnload, AssetCompletedEvent completedEvent,
                  ErrorEvent errorEvent, RetryHandlingDelegate retryHandlingEvent);
    void LoadFiles(const std::string& typeName, const std::string& assetBundleName,
                   const std::vector<std::string>& assetNames, bool isAutoUnload,
                   AssetsCompletedEvent completedEvent, ErrorEvent errorEvent,
                   RetryHandlingDelegate retryHandlingEvent);
    void LoadSceneFile(const std::string& assetBundleName, const std::string& sceneName,
                       Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent,
                       ErrorEvent errorEvent);
    void StartRequest();
    // Appends an action run on the first queue step after the manifest is present.
    void SetManifestLoadedDelegate(ManifestLoadedDelegate action);
    std::vector<std::string> GetDependenciesBundleName(const std::string& mainAssetBundleName) const;
    std::string GetAssetBundleUrl(const std::string& assetBundleName) const;

    // Calls `tick` once per frame from the next frame on, after the queue
    // steps, until it returns false. Transfers are watched this way.
    void WatchEveryFrame(std::function<bool()> tick);
    // Loads a scene stored in a loaded bundle; calls back with the scene, or nullptr when it failed.
    static void LoadSceneFromBundle(const BundlePtr& bundle, const std::string& sceneName,
                                    Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent);
    static void StartSceneLoad(const std::string& sceneName, Engine::LoadSceneMode sceneMode,
                               SceneCompletedEvent completedEvent);
    // Wraps scene callbacks so that a scene that failed to load (nullptr) is a
    // Null error: a waiting caller is told instead of left hanging.
    static SceneCompletedEvent NullSceneIsError(SceneCompletedEvent completedEvent, ErrorEvent errorEvent);

    std::shared_ptr<CustomAssetBundleManifest> assetBundleManifest;
    std::list<CachedAssetBundleData::Ptr> cachedAssetList;
    // Appends to the list and indexes the record by its lower-cased name.
    void AppendRecord(const CachedAssetBundleData::Ptr& record);
    void RemoveRecord(const CachedAssetBundleData::Ptr& record);
    CachedAssetBundleData::Ptr loadingAsset;
    CachedAssetBundleData::Ptr previousAsset;

private:
    template <class T> static AssetCompletedEvent Typed(std::function<void(std::shared_ptr<T>)> completed)
    {
        return [completed = std::move(completed)](const Engine::LoadedAsset& asset)
        {
            if (completed)
                completed(Engine::AssetTypes::As<T>(asset));
        };
    }
    // The end of an asset load out of a bundle: `deliver` when something was
    // found, else a Null error (logged); then the hold of an auto-unload load is released.
    void FinishLoad(bool found, const std::function<void()>& deliver, const ErrorEvent& errorEvent,
                    const std::string& assetBundleName, const std::string* assetName, bool isAutoUnload);
    // A request's error callback: the hold on the bundle is released, then the error is passed on.
    ErrorEvent UnloadThenReport(const std::string& assetBundleName, ErrorEvent errorEvent);
    static std::vector<ManifestLoadedDelegate>& ManifestLoadedEvent();
    void StepDeferredActions();
    void StepLoadQueue();
    void OnBundleLoaded(const CachedAssetBundleData::Ptr& record, bool wasCached, const BundlePtr& bundle);
    void OnBundleError(const CachedAssetBundleData::Ptr& record, const AssetBundleException& error);
    void FinishFailedRecord(const CachedAssetBundleData::Ptr& record, const AssetBundleException& error,
                            const char* decision);
    CachedAssetBundleData::Ptr FindRecord(const std::string& assetBundleName) const;
    // Creates or holds the records of a request's dependencies (deepest first); answers their pool.
    std::shared_ptr<CachedAssetBundleData::DependencyPool>
    ExpandDependencies(const std::vector<std::uint32_t>& all,
                       const CachedAssetBundleData::SharedError& errorEvent,
                       const RetryHandlingDelegate& retryHandlingEvent,
                       std::vector<CachedAssetBundleData::Ptr>& dependencies);
    // A request whose dependencies form a cycle: logged with the cycle's names
    // and failed at once as Null; nothing is queued.
    CachedAssetBundleData::Ptr FailCyclicRequest(const std::string& assetBundleName,
                                                 const std::vector<std::uint32_t>& cycle,
                                                 BundleCompletedEvent completedEvent,
                                                 const CachedAssetBundleData::SharedError& errorEvent,
                                                 RetryHandlingDelegate retryHandlingEvent);
    CustomAssetBundleManifest::DependencyWalk& Walk();

    struct Watch
    {
        std::function<bool()> Tick;
        std::int64_t AddedInFrame = 0;
    };
    std::vector<Watch> watches;
    // Beside the list: the record each lower-cased name finds (its first), so
    // a request finds its record without a scan of the list.
    std::unordered_map<std::string, std::list<CachedAssetBundleData::Ptr>::iterator> recordIndex;
    std::unique_ptr<CustomAssetBundleManifest::DependencyWalk> walk;
    const CustomAssetBundleManifest* walkManifest = nullptr;
    // While a request expands: its dependency records by entry position, with
    // their places in the request's pool.
    struct Expanding
    {
        CachedAssetBundleData::Ptr Record;
        std::uint32_t PoolIndex = 0;
    };
    std::vector<Expanding> expanding;
    std::optional<AssetBundleException> exception;
    bool queueStarted = false;
    bool manifestRequestInFlight = false;
    std::vector<std::pair<Action, ErrorEvent>> initializeWaiters;
};

} // namespace QN::AssetBundle
