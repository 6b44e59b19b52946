/*
 * Tracks one bundle from request to unload: who waits for it, how many users hold it and which
 * other records it depends on. Register and Hold add a reference, and while the bundle is not
 * loaded they also queue callbacks. LoadCompleted or Error then empties both queues and calls the
 * matching one. Release gives a reference back and, at zero, passes the release on to the
 * dependencies before unloading.
 */
#include "framework/assetbundle/CachedAssetBundleData.h"

#include <algorithm>

#include "engine/bundle/AssetBundle.h"
#include "framework/assetbundle/AssetBundleConfig.h"
#include "framework/assetbundle/NameUtil.h"

namespace QN::AssetBundle
{

CachedAssetBundleData::CachedAssetBundleData(std::string name, BundleCompletedEvent completedEvent,
                                             ErrorEvent errorEvent, RetryHandlingDelegate retry)
    : CachedAssetBundleData(std::move(name), {}, std::move(completedEvent), std::move(errorEvent),
                            std::move(retry))
{
}

// Wraps the error callback in a shared pointer so that waiters can be compared by identity. An
// empty callback becomes a null pointer, which AddErrorWaiter ignores.
CachedAssetBundleData::CachedAssetBundleData(std::string name, std::vector<Ptr> dependencies,
                                             BundleCompletedEvent completedEvent, ErrorEvent errorEvent,
                                             RetryHandlingDelegate retry)
    : CachedAssetBundleData(
          std::move(name), std::move(dependencies), std::move(completedEvent),
          SharedError{errorEvent ? std::make_shared<const ErrorEvent>(std::move(errorEvent)) : nullptr},
          std::move(retry))
{
}

CachedAssetBundleData::CachedAssetBundleData(std::string name, std::vector<Ptr> dependencies,
                                             BundleCompletedEvent completedEvent, SharedError errorEvent,
                                             RetryHandlingDelegate retry)
    : dependenciesAssets(std::move(dependencies))
    , assetBundleName(std::move(name))
    , retryHandlingEvent(std::move(retry))
{
    if (completedEvent)
        completedEvents.push_back(std::move(completedEvent));
    AddErrorWaiter(errorEvent.Event);
}

void CachedAssetBundleData::AddErrorWaiter(const std::shared_ptr<const ErrorEvent>& event)
{
    if (!event || !*event)
        return;
    // Repeats are merged only with the last entry, which keeps the calling order. Adding A, A, B,
    // A gives A twice, B once and A once.
    if (!errorEvents.empty() && errorEvents.back().Event == event)
        ++errorEvents.back().Times;
    else
        errorEvents.push_back({event, 1});
}

bool CachedAssetBundleData::IsLoadCompleted() const
{
    // A bundle that was unloaded elsewhere counts as not loaded, even though the pointer is still
    // set.
    return assetBundle != nullptr && !assetBundle->IsUnloaded();
}

float CachedAssetBundleData::TotalProgress() const
{
    if (IsLoadCompleted())
        return 1.f;
    if (!isStartLoading)
        return 0.f;
    // Averages this bundle with its dependencies, each of equal weight. At 0.5 with one dependency
    // loaded and one not started, the result is (0.5 + 1 + 0) / 3 = 0.5.
    float sum = progress;
    for (const Ptr& dependency : dependenciesAssets)
        sum += dependency->TotalProgress();
    return std::clamp(sum / static_cast<float>(dependenciesAssets.size() + 1), 0.f, 1.f);
}

void CachedAssetBundleData::Register(BundleCompletedEvent completedEvent, ErrorEvent errorEvent)
{
    // Counted before the callback runs, so a callback that releases the record at once gives back
    // a reference that already exists.
    ++referenceCount;
    if (IsLoadCompleted())
    {
        if (completedEvent)
            completedEvent(assetBundle);
        return;
    }
    if (completedEvent)
        completedEvents.push_back(std::move(completedEvent));
    if (errorEvent)
        AddErrorWaiter(std::make_shared<const ErrorEvent>(std::move(errorEvent)));
}

// Takes a reference without asking for completion; only a failure is reported to the holder.
void CachedAssetBundleData::Hold(const SharedError& errorEvent)
{
    ++referenceCount;
    if (!IsLoadCompleted())
        AddErrorWaiter(errorEvent.Event);
}

void CachedAssetBundleData::LoadCompleted(BundlePtr bundle)
{
    // Stored before the waiters are called, so one that registers again gets the bundle
    // immediately.
    assetBundle = std::move(bundle);
    // Waiters may register or release while being called: work on a taken list.
    auto waiters = std::move(completedEvents);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before callbacks
    // can add to it.
    completedEvents.clear();
    errorEvents.clear();
    for (const BundleCompletedEvent& completed : waiters)
        if (completed)
            completed(assetBundle);
}

void CachedAssetBundleData::Error(const AssetBundleException& exception)
{
    isError = true;
    auto waiters = std::move(errorEvents);
    errorEvents.clear();
    completedEvents.clear();
    // Each callback runs once per time it was added. The reference count stays as it is, so
    // holders still have to release.
    for (const ErrorWaiter& waiter : waiters)
        for (std::uint32_t i = 0; i < waiter.Times; ++i)
            (*waiter.Event)(exception);
}

std::vector<CachedAssetBundleData::Ptr> CachedAssetBundleData::Release(bool unloadFlag, bool isForceRelease)
{
    std::vector<Ptr> released;
    // A release beyond the last reference does nothing, so the count cannot become negative.
    if (referenceCount <= 0)
        return released;
    --referenceCount;
    // With two references the first release leaves one and returns an empty list; a forced release
    // carries on and sets the count to zero.
    if (referenceCount > 0 && !isForceRelease)
        return released;
    referenceCount = 0;
    for (const Ptr& dependency : dependenciesAssets)
    {
        // Force is not passed on: a dependency loses one reference and stays loaded while other
        // bundles hold it. Its records come before this one in the result.
        auto more = dependency->Release(unloadFlag, false);
        released.insert(released.end(), more.begin(), more.end());
    }
    completedEvents.clear();
    errorEvents.clear();
    if (assetBundle)
    {
        assetBundle->Unload(unloadFlag);
        assetBundle.reset();
    }
    // The record is kept alive by the loader's list; hand out the same shared owner.
    released.push_back(shared_from_this());
    return released;
}

std::string CachedAssetBundleData::GetFilename(const CustomAssetBundleManifest*) const
{
    std::string name = NameUtil::ToLower(assetBundleName);
    if (const AssetBundleConfig* config = AssetBundleConfig::Instance())
        name += config->filenameExtension;
    return name;
}

} // namespace QN::AssetBundle
