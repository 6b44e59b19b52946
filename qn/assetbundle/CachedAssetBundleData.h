#pragma once
// The loader's record of one requested bundle: the loaded bundle, the waiting
// callbacks, the records of every bundle it needs, the number of holders and
// the download progress. Requests for a bundle that has a record share it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qn/assetbundle/AssetBundleTypes.h"

namespace QN::AssetBundle
{

class CustomAssetBundleManifest;

class CachedAssetBundleData : public std::enable_shared_from_this<CachedAssetBundleData>
{
public:
    using Ptr = std::shared_ptr<CachedAssetBundleData>;

    CachedAssetBundleData(std::string assetBundleName, BundleCompletedEvent completedEvent,
                          ErrorEvent errorEvent, RetryHandlingDelegate retryHandlingEvent);
    CachedAssetBundleData(std::string assetBundleName, std::vector<Ptr> dependenciesAssets,
                          BundleCompletedEvent completedEvent, ErrorEvent errorEvent,
                          RetryHandlingDelegate retryHandlingEvent);

    // One error callback handed to many records (a request and all of its
    // dependencies): the records keep the one copy, and a run of holds with
    // the same callback on one record is kept as one waiter with a count.
    struct SharedError
    {
        std::shared_ptr<const ErrorEvent> Event;
    };
    CachedAssetBundleData(std::string assetBundleName, std::vector<Ptr> dependenciesAssets,
                          BundleCompletedEvent completedEvent, SharedError errorEvent,
                          RetryHandlingDelegate retryHandlingEvent);

    // The dependency records of a record that a request creates for one of its
    // own dependencies: runs of positions in the request's list of dependency
    // records (the pool), which the request's own record holds. A bundle deep
    // in a graph needs most of the bundles before it, so its runs are few
    // where a list of records would hold one pointer per dependency.
    struct DependencyPool
    {
        std::vector<std::weak_ptr<CachedAssetBundleData>> Records;
        // While the request's own record lives it holds every pool record, so
        // they are reached without taking a weak reference each.
        std::vector<CachedAssetBundleData*> Held;
        std::weak_ptr<CachedAssetBundleData> Owner;
    };
    struct PooledDependencies
    {
        struct Run
        {
            std::uint32_t First;
            std::uint32_t Count;
        };
        std::shared_ptr<const DependencyPool> Pool;
        std::vector<Run> Runs;
        std::size_t Count = 0;
        // Appends positions first … first + count − 1, extending the last run when they follow it.
        void Add(std::uint32_t first, std::uint32_t count = 1);
    };
    CachedAssetBundleData(std::string assetBundleName, PooledDependencies dependenciesAssets,
                          BundleCompletedEvent completedEvent, SharedError errorEvent,
                          RetryHandlingDelegate retryHandlingEvent);

    const std::string& AssetBundleName() const { return assetBundleName; }
    int ReferenceCount() const { return referenceCount; }
    const RetryHandlingDelegate& RetryHandlingEvent() const { return retryHandlingEvent; }
    bool IsStartLoading() const { return isStartLoading; }
    void SetIsStartLoading(bool value) { isStartLoading = value; }
    float Progress() const { return progress; }
    void SetProgress(float value) { progress = value; }
    // The records of every bundle this one needs, in the order they load. A
    // pooled record no longer held anywhere else was released and is left out.
    std::vector<Ptr> DependenciesAssets() const;
    std::size_t DependencyCount() const { return dependenciesAssets.size() + pooled.Count; }
    const BundlePtr& Bundle() const { return assetBundle; }

    bool IsLoadCompleted() const;
    bool IsError() const { return isError; }
    bool IsReleased() const { return referenceCount <= 0; }
    float TotalProgress() const;

    // Adds a holder; a loaded record calls completedEvent before returning.
    void Register(BundleCompletedEvent completedEvent, ErrorEvent errorEvent);
    // Register with a shared error callback and no completion callback. The
    // common case, one more hold with the callback of the last one, stays
    // inline: a request holds each of its dependencies many times over.
    // `times` holds at once are `times` holds one after the other.
    void Hold(const SharedError& errorEvent, std::uint32_t times = 1)
    {
        referenceCount += static_cast<int>(times);
        // Waiters are kept only while no bundle is there.
        if (!errorEvents.empty() && errorEvents.back().Event == errorEvent.Event)
            errorEvents.back().Times += times;
        else if (!IsLoadCompleted())
            AddErrorWaiter(errorEvent.Event, times);
    }
    // Stores the bundle and calls every waiter in registration order.
    void LoadCompleted(BundlePtr bundle);
    // Marks the failure and tells the waiters (a callback registered n times
    // is called n times). An exception thrown by a waiter propagates after
    // the waiter lists are emptied.
    void Error(const AssetBundleException& exception);
    // Drops a holder (all of this record's with isForceRelease) and returns the
    // records that reached zero, dependencies first, this record last.
    std::vector<Ptr> Release(bool unloadFlag, bool isForceRelease);

    // The bundle name in lower case with the configured file-name extension.
    std::string GetFilename(const CustomAssetBundleManifest* manifest = nullptr) const;

private:
    BundlePtr assetBundle;
    struct ErrorWaiter
    {
        std::shared_ptr<const ErrorEvent> Event;
        std::uint32_t Times = 1;
    };
    void AddErrorWaiter(const std::shared_ptr<const ErrorEvent>& event, std::uint32_t times = 1);

    std::vector<BundleCompletedEvent> completedEvents; // empty callbacks are not kept
    std::vector<ErrorWaiter> errorEvents;
    bool isError = false;
    class DependencyCursor;
    // One hold less; answers whether the record reached zero and must go.
    bool DropHold(bool isForceRelease);
    // Forgets the waiters and unloads the bundle.
    void Unload(bool unloadFlag);
    // Calls `f` with every dependency record in order (pooled ones still alive).
    template <class F> void ForEachDependency(F&& f) const;
    std::vector<Ptr> dependenciesAssets;
    PooledDependencies pooled;
    std::string assetBundleName;
    int referenceCount = 1;
    RetryHandlingDelegate retryHandlingEvent;
    bool isStartLoading = false;
    float progress = 0.f;
};

} // namespace QN::AssetBundle
