/*
 * Keeps the state of one requested bundle from the first request to its unloading: who waits for
 * it, how many hold it, and which other records it depends on. A record starts with one hold;
 * Register and Hold add more, and Release takes them away, passing the loss on to the dependencies
 * once the count reaches zero. Waiting callbacks sit in two lists that LoadCompleted or Error
 * empties before calling them. Dependencies come either as a direct list or as runs of positions
 * in a shared pool, and both the visitor and the release cursor go through the direct ones first.
 */
#include "qn/assetbundle/CachedAssetBundleData.h"

#include <algorithm>

#include "engine/bundle/AssetBundle.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/NameUtil.h"

namespace QN::AssetBundle
{

CachedAssetBundleData::CachedAssetBundleData(std::string name, BundleCompletedEvent completedEvent,
                                             ErrorEvent errorEvent, RetryHandlingDelegate retry)
    : CachedAssetBundleData(std::move(name), {}, std::move(completedEvent), std::move(errorEvent),
                            std::move(retry))
{
}

// Wraps the error callback once so that waiters can share it. An empty callback becomes a null
// pointer, which AddErrorWaiter ignores.
CachedAssetBundleData::CachedAssetBundleData(std::string name, std::vector<Ptr> dependencies,
                                             BundleCompletedEvent completedEvent, ErrorEvent errorEvent,
                                             RetryHandlingDelegate retry)
    : CachedAssetBundleData(
          std::move(name), std::move(dependencies), std::move(completedEvent),
          SharedError{errorEvent ? std::make_shared<const ErrorEvent>(std::move(errorEvent)) : nullptr},
          std::move(retry))
{
}

// The creator is the first holder: referenceCount already starts at 1, so the callbacks given here
// must not be registered again.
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

CachedAssetBundleData::CachedAssetBundleData(std::string name, PooledDependencies dependencies,
                                             BundleCompletedEvent completedEvent, SharedError errorEvent,
                                             RetryHandlingDelegate retry)
    : CachedAssetBundleData(std::move(name), std::vector<Ptr>{}, std::move(completedEvent),
                            std::move(errorEvent), std::move(retry))
{
    pooled = std::move(dependencies);
}

// Add(0), Add(1), Add(4, 2) gives the runs {0, 2} and {4, 2} with Count 4.
void CachedAssetBundleData::PooledDependencies::Add(std::uint32_t first, std::uint32_t count)
{
    Count += count;
    if (!Runs.empty() && Runs.back().First + Runs.back().Count == first)
        Runs.back().Count += count;
    else
        Runs.push_back({first, count});
}

template <class F> void CachedAssetBundleData::ForEachDependency(F&& f) const
{
    for (const Ptr& dependency : dependenciesAssets)
        f(*dependency);
    if (!pooled.Pool)
        return;
    const DependencyPool& pool = *pooled.Pool;
    // Locking the owner once keeps it alive for the whole loop, which is what makes the raw
    // pointers in Held valid. Without an owner each record must be locked by itself, and those
    // already gone are skipped.
    if (const Ptr owner = pool.Owner.lock())
    {
        for (const auto& run : pooled.Runs)
            for (std::uint32_t i = run.First; i < run.First + run.Count; ++i)
                f(*pool.Held[i]);
        return;
    }
    for (const auto& run : pooled.Runs)
        for (std::uint32_t i = run.First; i < run.First + run.Count; ++i)
            if (const Ptr dependency = pool.Records[i].lock())
                f(*dependency);
}

std::vector<CachedAssetBundleData::Ptr> CachedAssetBundleData::DependenciesAssets() const
{
    std::vector<Ptr> all;
    // An upper bound: DependencyCount also counts pooled records that have since gone.
    all.reserve(DependencyCount());
    ForEachDependency([&all](CachedAssetBundleData& dependency)
                      { all.push_back(dependency.shared_from_this()); });
    return all;
}

void CachedAssetBundleData::AddErrorWaiter(const std::shared_ptr<const ErrorEvent>& event,
                                           std::uint32_t times)
{
    if (!event || !*event)
        return;
    // Callbacks are compared by pointer and with the last waiter only, which keeps the calling
    // order: A, A, B, A is stored as A twice, B once, A once.
    if (!errorEvents.empty() && errorEvents.back().Event == event)
        errorEvents.back().Times += times;
    else
        errorEvents.push_back({event, times});
}

bool CachedAssetBundleData::IsLoadCompleted() const
{
    return assetBundle != nullptr && !assetBundle->IsUnloaded();
}

float CachedAssetBundleData::TotalProgress() const
{
    if (IsLoadCompleted())
        return 1.f;
    if (!isStartLoading)
        return 0.f;
    float sum = progress;
    ForEachDependency([&sum](const CachedAssetBundleData& dependency) { sum += dependency.TotalProgress(); });
    // The average over this record and its dependencies: own progress 0.5 with dependencies at 1
    // and 0 gives 1.5 / 3 = 0.5. The + 1 also keeps the divisor above zero when there are no
    // dependencies.
    return std::clamp(sum / static_cast<float>(DependencyCount() + 1), 0.f, 1.f);
}

void CachedAssetBundleData::Register(BundleCompletedEvent completedEvent, ErrorEvent errorEvent)
{
    // The hold counts even when the bundle is already there, so each Register needs its own
    // Release. In that case errorEvent is dropped, as loading can no longer fail for this caller.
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

void CachedAssetBundleData::LoadCompleted(BundlePtr bundle)
{
    // Stored before any waiter runs, so a waiter that calls Register finds the loaded bundle and
    // is answered at once instead of being queued.
    assetBundle = std::move(bundle);
    // Waiters may register or release while being called: work on a taken list.
    auto waiters = std::move(completedEvents);
    completedEvents.clear();
    errorEvents.clear();
    for (const BundleCompletedEvent& completed : waiters)
        if (completed)
            completed(assetBundle);
}

void CachedAssetBundleData::Error(const AssetBundleException& exception)
{
    isError = true;
    // Taken out of the member first: a callback that registers again adds to the new list and is
    // not called in this round.
    auto waiters = std::move(errorEvents);
    errorEvents.clear();
    completedEvents.clear();
    for (const ErrorWaiter& waiter : waiters)
        for (std::uint32_t i = 0; i < waiter.Times; ++i)
            (*waiter.Event)(exception);
}

bool CachedAssetBundleData::DropHold(bool isForceRelease)
{
    // A record already at zero answers false, so it is not torn down a second time when several
    // paths lead to it.
    if (referenceCount <= 0)
        return false;
    --referenceCount;
    if (referenceCount > 0 && !isForceRelease)
        return false;
    referenceCount = 0;
    return true;
}

void CachedAssetBundleData::Unload(bool unloadFlag)
{
    completedEvents.clear();
    errorEvents.clear();
    if (assetBundle)
    {
        assetBundle->Unload(unloadFlag);
        assetBundle.reset();
    }
}

// The dependencies of one record being released, one after the other.
class CachedAssetBundleData::DependencyCursor
{
public:
    // Shares ownership of the record, so it outlives its own release until the cursor is popped.
    // The record must already be owned by a shared_ptr.
    explicit DependencyCursor(CachedAssetBundleData& record)
        : record(record.shared_from_this())
    {
        if (record.pooled.Pool)
            owner = record.pooled.Pool->Owner.lock();
    }
    CachedAssetBundleData& Record() const { return *record; }
    // The next dependency record still alive, or nullptr after the last.
    CachedAssetBundleData* Next()
    {
        const auto& direct = record->dependenciesAssets;
        if (nextDirect < direct.size())
            return direct[nextDirect++].get();
        const PooledDependencies& pooled = record->pooled;
        while (pooled.Pool && run < pooled.Runs.size())
        {
            const auto& current = pooled.Runs[run];
            // This run is used up, or was empty: go on with the first position of the next one.
            if (offset == current.Count)
            {
                ++run;
                offset = 0;
                continue;
            }
            const std::uint32_t at = current.First + offset++;
            if (owner)
                return pooled.Pool->Held[at];
            // The returned pointer stays valid until the next call, which may replace `kept`.
            if ((kept = pooled.Pool->Records[at].lock()))
                return kept.get();
        }
        return nullptr;
    }

private:
    Ptr record;
    Ptr owner; // while it lives, every pool record does
    Ptr kept;  // the last dependency reached through its weak reference
    std::size_t nextDirect = 0;
    std::size_t run = 0;
    std::uint32_t offset = 0;
};

// The recursive rule (a record that reaches zero releases each of its
// dependencies once, then unloads) walked with a stack of its own: a chain
// of any depth releases without deep calls.
std::vector<CachedAssetBundleData::Ptr> CachedAssetBundleData::Release(bool unloadFlag, bool isForceRelease)
{
    std::vector<Ptr> released;
    if (!DropHold(isForceRelease))
        return released;
    std::vector<DependencyCursor> stack;
    stack.emplace_back(*this);
    // Say A needs B and C, B needs C, and C has two holds. B reaches zero and takes one hold from
    // C, then unloads; A takes the second, so C unloads next and A last. The result is B, C, A.
    while (!stack.empty())
    {
        if (CachedAssetBundleData* dependency = stack.back().Next())
        {
            // Force applies to the starting record alone; a dependency loses one hold and stays if
            // others remain.
            if (dependency->DropHold(false))
                stack.emplace_back(*dependency);
            continue;
        }
        CachedAssetBundleData& done = stack.back().Record();
        done.Unload(unloadFlag);
        // Must come before the pop, since the cursor may be the last owner of the record.
        released.push_back(done.shared_from_this());
        stack.pop_back();
    }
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
