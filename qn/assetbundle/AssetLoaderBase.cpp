/*
 * Queues requests for bundles as records and loads them one at a time from the per-frame update,
 * once a manifest is there. A request first appends records for the dependencies the manifest
 * lists, then its own, so list order is load order. A load's result goes to its record, whose
 * callbacks pick assets or scenes out of the bundle; a failure pauses the queue until a retry,
 * error or ignore decision clears it. Holds on records decide how long bundles stay, and unloading
 * gives a hold back. Initialize must succeed before the queue moves, and Release returns the
 * loader to the state before that.
 */
#include "qn/assetbundle/AssetLoaderBase.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/assets/Prefab.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleCache.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/AssetBundleLog.h"
#include "qn/assetbundle/AssetBundleUtil.h"
#include "qn/assetbundle/AssetLoader.h"
#include "qn/assetbundle/NameUtil.h"
#include "qn/assetbundle/StringExtensions.h"

namespace QN::AssetBundle
{
namespace
{

// Waiters' callbacks must not stop the queue: their errors are logged and dropped.
template <class F> void CallGuarded(const char* what, const std::string& bundle, F&& f)
{
    // Nothing thrown by the callback leaves this function, so a caller can rely on the statements
    // after it running, such as the reset of the loading record.
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error("asset bundle \"{}\": a {} callback threw: {}", bundle, what, e.what());
    }
    catch (...)
    {
        Engine::Log::Error("asset bundle \"{}\": a {} callback threw an unknown exception", bundle, what);
    }
}

} // namespace

// The list is one static shared by every loader instance, not a member. Whatever one loader leaves
// in it, another would see, which is why both Release and OnDestroy empty it.
std::vector<ManifestLoadedDelegate>& AssetLoaderBase::ManifestLoadedEvent()
{
    static std::vector<ManifestLoadedDelegate> actions;
    return actions;
}

// Deferred actions count as loading because they have yet to make their requests; without this
// test the loader would look idle between the deferral and the first record.
bool AssetLoaderBase::IsLoading() const
{
    if (!ManifestLoadedEvent().empty())
        return true;
    return std::any_of(cachedAssetList.begin(), cachedAssetList.end(),
                       [](const CachedAssetBundleData::Ptr& r) { return !r->IsLoadCompleted(); });
}

void AssetLoaderBase::Initialize(Action completedEvent, ErrorEvent errorEvent)
{
    // With a manifest present the callback runs synchronously, before Initialize returns, and no
    // new request is sent.
    if (assetBundleManifest)
    {
        if (completedEvent)
            completedEvent();
        return;
    }
    initializeWaiters.emplace_back(std::move(completedEvent), std::move(errorEvent));
    // A second Initialize while the manifest is on its way waits for the same request.
    if (manifestRequestInFlight)
        return;
    manifestRequestInFlight = true;

    const std::string url = StringExtensions::UrlCombine(
        AssetBundleUtil::PlatformBaseUrl().value_or(""),
        "Custom" + AssetBundleUtil::PlatformFolderForAssetBundles().value_or("") + "Manifest" +
            AssetBundleConfig::CustomManifestExtension());
    AssetBundleLog::Format("LoadManifest: {0}", url);

    auto finish =
        [this](std::shared_ptr<CustomAssetBundleManifest> manifest, std::optional<AssetBundleException> error)
    {
        // The flag and the waiter list are reset before any callback runs. A callback that calls
        // Initialize again after a failure therefore starts a fresh request and cannot change the
        // list being walked.
        manifestRequestInFlight = false;
        auto waiters = std::move(initializeWaiters);
        initializeWaiters.clear();
        if (manifest)
        {
            // The manifest is stored and the queue released before the waiters hear of it, so a
            // request made inside a completion callback already finds its dependencies.
            assetBundleManifest = std::move(manifest);
            StartRequest();
        }
        // Covers a result with neither manifest nor error; the value is used only for waiters told
        // of a failure.
        const AssetBundleException failure = error.value_or(AssetBundleException(ErrorType::Null));
        for (auto& [completed, failed] : waiters)
        {
            // The member is tested anew for each waiter, so exactly one side of the pair is
            // considered: completion with a manifest, error without. An empty callback is skipped.
            if (assetBundleManifest && completed)
                completed();
            else if (!assetBundleManifest && failed)
                failed(failure);
        }
    };
    LoadCustomManifest(
        url,
        [finish](std::shared_ptr<CustomAssetBundleManifest> manifest)
        {
            // Must be read before the next statement moves the pointer away, after which it would
            // be null.
            const bool present = manifest != nullptr;
            finish(std::move(manifest),
                   present ? std::nullopt : std::optional(AssetBundleException(ErrorType::Null)));
        },
        [finish](const AssetBundleException& e) { finish(nullptr, e); });
}

void AssetLoaderBase::StartRequest()
{
    // Loads nothing by itself. It opens the gate that Update tests, so the first bundle starts
    // with the next Update.
    queueStarted = true;
}

void AssetLoaderBase::SetManifestLoadedDelegate(ManifestLoadedDelegate action)
{
    // Adds to the waiting actions and replaces none. They run in the order added, in the first
    // queue step that has a manifest.
    ManifestLoadedEvent().push_back(std::move(action));
}

// Runs the queue first and then the transfer watches. The watch list is compacted in place: of A,
// B, C where B ends and adds D, A stays at 0, C moves to 1, place 2 is erased and D slides down to
// 2, to be ticked from a later frame on.
void AssetLoaderBase::Update()
{
    if (queueStarted && assetBundleManifest)
        StepQueue();
    const std::int64_t frame = Engine::Time::FrameCount();
    // The count is taken before ticking, so watches added by a tick are not visited in this pass.
    const std::size_t count = watches.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count && i < watches.size(); ++i)
    {
        // The watch is moved out before it runs because its tick may add a watch, and a growing
        // vector would move the element from under the running function.
        Watch watch = std::move(watches[i]);
        bool keep = true;
        // A watch is not ticked in the frame it was added in; it is kept untouched until the frame
        // counter has moved on.
        if (watch.AddedInFrame < frame)
        {
            try
            {
                keep = watch.Tick();
            }
            catch (const std::exception& e)
            {
                Engine::Log::Error("asset loader: a transfer watch threw: {}", e.what());
                // A watch that threw is dropped; kept, it could throw and log again every frame.
                keep = false;
            }
        }
        if (keep)
            watches[kept++] = std::move(watch);
    }
    // Watches added while ticking sit behind the ticked ones.
    watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(kept),
                  watches.begin() + static_cast<std::ptrdiff_t>(std::min(count, watches.size())));
}

void AssetLoaderBase::OnDestroy()
{
    // Deferred actions belong to this loader; a later loader starts afresh.
    ManifestLoadedEvent().clear();
    watches.clear();
}

void AssetLoaderBase::WatchEveryFrame(std::function<bool()> tick)
{
    watches.push_back({std::move(tick), Engine::Time::FrameCount()});
}

// Deferred actions go first so that the records they request can be picked by the load step of the
// same frame.
void AssetLoaderBase::StepQueue()
{
    StepDeferredActions();
    StepLoadQueue();
}

void AssetLoaderBase::StepDeferredActions()
{
    auto& pending = ManifestLoadedEvent();
    if (pending.empty())
        return;
    // The list is taken over before the actions run. An action that defers another one adds to the
    // emptied list, and the new one waits for the next step instead of disturbing this loop.
    auto actions = std::move(pending);
    pending.clear();
    for (auto& action : actions)
        CallGuarded("deferred load", "", action);
}

// Starts at most one load per step, and none while one is running or a failure awaits its
// decision.
void AssetLoaderBase::StepLoadQueue()
{
    // Copied before the early return, so one step after a change both pointers agree again;
    // DownloadProgress depends on this lag.
    previousAsset = loadingAsset;
    if (loadingAsset || exception)
        return;
    // Picks the oldest incomplete record. Dependencies are appended ahead of the bundle that needs
    // them, so they get their turn first. A retried record has kept its place and is found again
    // here.
    const auto next = std::find_if(cachedAssetList.begin(), cachedAssetList.end(),
                                   [](const CachedAssetBundleData::Ptr& r) { return !r->IsLoadCompleted(); });
    if (next == cachedAssetList.end())
        return;
    CachedAssetBundleData::Ptr record = *next;
    loadingAsset = record;
    record->SetIsStartLoading(true);
    // Asked before the load starts, as the success log should tell whether the bundle was in the
    // cache beforehand.
    const bool wasCached = IsAlreadyDownloaded(record->AssetBundleName(), false);
    // The callbacks own a reference to the record, so it stays alive when it is removed from the
    // list while the load runs.
    LoadBundle(
        record,
        [this, record, wasCached](const BundlePtr& bundle) { OnBundleLoaded(record, wasCached, bundle); },
        [this, record](const AssetBundleException& e) { OnBundleError(record, e); });
}

void AssetLoaderBase::OnBundleLoaded(const CachedAssetBundleData::Ptr& record, bool wasCached,
                                     const BundlePtr& bundle)
{
    AssetBundleLog::Succeeded(record->AssetBundleName(), nullptr, wasCached);
    // The record may have been released while its bundle was on the way. Nobody would unload the
    // bundle later, so it is unloaded here with its assets and the record's callbacks are not run.
    if (record->IsReleased())
    {
        if (bundle)
            bundle->Unload(true);
    }
    else
    {
        CallGuarded("completion", record->AssetBundleName(), [&] { record->LoadCompleted(bundle); });
    }
    // Frees the slot for the next queue step. This comes after the callbacks, so a request made in
    // one of them is queued and not started on the spot.
    loadingAsset.reset();
}

// Turns a failed load into a decision that may come later than this call: the stored exception
// keeps the queue paused until one of the three actions runs. The actions copy the error and the
// record for that reason.
void AssetLoaderBase::OnBundleError(const CachedAssetBundleData::Ptr& record,
                                    const AssetBundleException& error)
{
    exception = error;
    AssetBundleLog::Error(error.Message(), record->AssetBundleName(), nullptr);
    AssetLoader::RetryHandling(
        error,
        [this]
        {
            // Retry only clears the pause. The record is still incomplete in its old place, so the
            // next step loads it again with its callbacks intact.
            loadingAsset.reset();
            previousAsset.reset();
            exception.reset();
        },
        [this, record, error]
        {
            // The error decision ends the whole loader, not just this record. The record's
            // callbacks must run first, since Release drops the records.
            FinishFailedRecord(record, error, "Error");
            AssetLoader::Release();
        },
        [this, record, error]
        {
            // The ignore decision gives up this record alone. It has to leave the list, and the
            // queue goes on with the next incomplete one.
            FinishFailedRecord(record, error, "Ignore");
            RemoveRecord(record);
        },
        record->RetryHandlingEvent());
}

void AssetLoaderBase::FinishFailedRecord(const CachedAssetBundleData::Ptr& record,
                                         const AssetBundleException& error, const char* decision)
{
    // The error callbacks run while the pause is still in force; only afterwards are the three
    // fields cleared, which lets the queue move again.
    CallGuarded("error", record->AssetBundleName(), [&] { record->Error(error); });
    AssetBundleLog::Error(decision, record->AssetBundleName(), nullptr);
    loadingAsset.reset();
    previousAsset.reset();
    exception.reset();
}

// Names are compared in lower case, so "UI/Main" and "ui/main" share one record. The result is
// null for an unknown name.
CachedAssetBundleData::Ptr AssetLoaderBase::FindRecord(const std::string& assetBundleName) const
{
    const auto found = recordIndex.find(NameUtil::ToLower(assetBundleName));
    return found == recordIndex.end() ? nullptr : *found->second;
}

void AssetLoaderBase::AppendRecord(const CachedAssetBundleData::Ptr& record)
{
    // The index stores list iterators. They stay valid while other records come and go, which a
    // vector's would not.
    const auto at = cachedAssetList.insert(cachedAssetList.end(), record);
    // The first record of a name is the one every lookup finds.
    recordIndex.try_emplace(NameUtil::ToLower(record->AssetBundleName()), at);
}

// Keeps list and index in step. The argument must not be a reference to the list's own element,
// because its name is read again after that element is erased.
void AssetLoaderBase::RemoveRecord(const CachedAssetBundleData::Ptr& record)
{
    const auto found = recordIndex.find(NameUtil::ToLower(record->AssetBundleName()));
    // The index has no entry for the name or points to a different record, so the entry must stay
    // as it is and only the list changes. A record that is in neither place is ignored.
    if (found == recordIndex.end() || *found->second != record)
    {
        cachedAssetList.remove(record);
        return;
    }
    cachedAssetList.erase(found->second);
    recordIndex.erase(found);
    // Another record of the same name (only possible when it was appended
    // directly) becomes the one lookups find.
    for (auto it = cachedAssetList.begin(); it != cachedAssetList.end(); ++it)
        if (NameUtil::ToLower((*it)->AssetBundleName()) == NameUtil::ToLower(record->AssetBundleName()))
        {
            recordIndex.emplace(NameUtil::ToLower(record->AssetBundleName()), it);
            break;
        }
}

// Needs a manifest. The walk is reused between requests and rebuilt when the manifest object
// changes, together with `expanding`, which has one slot per manifest entry and is indexed by
// position.
CustomAssetBundleManifest::DependencyWalk& AssetLoaderBase::Walk()
{
    if (!walk || walkManifest != assetBundleManifest.get())
    {
        walk = std::make_unique<CustomAssetBundleManifest::DependencyWalk>(*assetBundleManifest);
        walkManifest = assetBundleManifest.get();
        expanding.assign(assetBundleManifest->InfoDic().size(), {});
    }
    return *walk;
}

// A request's dependencies, deepest first (`all`), become records as the
// rules ask: one with a record gains a hold; one without is created holding
// each of its own dependencies once, as if requested in turn, with the
// requester's error callback. Done without recursion and without a walk per
// dependency: the dependencies of a new record are, in walk order, those of
// each of its direct dependencies not taken yet followed by that dependency
// (a walk from a bundle lists what it needs before the bundle, so what an
// earlier sibling took is always taken with everything it needs, and what
// was taken drops out of a later sibling's list without changing its order). They are
// kept as runs of places in the request's pool, and the holds they add are
// counted per place and given at the end, where no callback can tell the
// difference.
std::shared_ptr<CachedAssetBundleData::DependencyPool> AssetLoaderBase::ExpandDependencies(
    const std::vector<std::uint32_t>& all, const CachedAssetBundleData::SharedError& errorEvent,
    const RetryHandlingDelegate& retryHandlingEvent, std::vector<CachedAssetBundleData::Ptr>& dependencies)
{
    using Runs = std::vector<CachedAssetBundleData::PooledDependencies::Run>;
    // A position is an entry's index in the manifest, a place its index in `all`. Example used
    // below: D needs nothing, B and C need D, E needs B and C; if the walk gives D, B, C, E, they
    // get places 0 to 3.
    const std::size_t count = all.size();
    auto pool = std::make_shared<CachedAssetBundleData::DependencyPool>();
    pool->Records.reserve(count);
    pool->Held.reserve(count);
    dependencies.reserve(count);
    std::vector<Runs> needs(count); // per place: what its bundle needs, as runs of places
    std::vector<bool> needsKnown(count, false);
    // A run adds 1 at its first place and takes 1 off just behind its end; the extra slot takes
    // the end of a run that reaches the last place.
    std::vector<std::int64_t> holds(count + 1, 0); // differences of the holds new records add
    std::vector<std::uint32_t> taken(count, 0);    // == stamp: taken by the record being made
    // Raising the stamp for each new record voids all earlier marks at once, without clearing the
    // array. It is raised before first use, so the initial 0 never counts as taken.
    std::uint32_t stamp = 0;
    std::vector<std::uint32_t> scratch;
    struct Forget // the positions' records are this request's only
    {
        std::vector<Expanding>& expanding;
        const std::vector<std::uint32_t>& all;
        // Runs on the exception path too. Places left behind would point into this request's pool
        // and mislead the next request that meets the same positions.
        ~Forget()
        {
            for (const std::uint32_t position : all)
                expanding[position] = {};
        }
    } forget{expanding, all};

    // What the bundle at a place needs: known for records made here; walked
    // for records that were there before the request.
    const auto needsOf = [&](std::uint32_t place) -> const Runs&
    {
        // The returned reference stays valid because `needs` has its full size from the start;
        // `firstNeeds` points into it across later calls.
        if (!needsKnown[place])
        {
            CachedAssetBundleData::PooledDependencies runs;
            // The walk yields manifest positions, which are translated to places. Everything a
            // bundle needs stands before it in `all`, so those places are already set.
            Walk().From(all[place], scratch);
            for (const std::uint32_t inner : scratch)
                runs.Add(expanding[inner].PoolIndex);
            needs[place] = std::move(runs.Runs);
            needsKnown[place] = true;
        }
        return needs[place];
    };

    const auto& entries = assetBundleManifest->InfoDic();
    for (std::uint32_t place = 0; place < count; ++place)
    {
        const std::uint32_t position = all[place];
        const std::string name(entries.NameAt(position));
        CachedAssetBundleData::Ptr record = FindRecord(name);
        if (record)
        {
            // One hold is enough here. What this record needs is not touched through it, since
            // those bundles have places of their own in `all` and gain their holds there.
            record->Hold(errorEvent);
        }
        else
        {
            CachedAssetBundleData::PooledDependencies own{pool, {}, 0};
            // Notes a run both as something the new record needs and as one hold on every place in
            // it. For E the runs cover places 0, 1 and 2.
            const auto emit = [&](std::uint32_t first, std::uint32_t length)
            {
                own.Add(first, length);
                ++holds[first];
                --holds[first + length];
            };
            // The first direct dependency gives all it needs and itself at
            // once (a chain never looks at a place twice); later ones give
            // what is not taken yet, place by place against the marks.
            ++stamp;
            const Runs* firstNeeds = nullptr;
            std::uint32_t firstPlace = 0;
            const auto markFirst = [&]
            {
                // Marking the first dependency's places is put off until a second one appears, and
                // is done once: the pointer is cleared afterwards, so further calls return here.
                if (firstNeeds == nullptr)
                    return;
                for (const auto& run : *firstNeeds)
                    std::fill_n(taken.begin() + run.First, run.Count, stamp);
                taken[firstPlace] = stamp;
                firstNeeds = nullptr;
            };
            // Kept apart from `firstNeeds`, which goes back to null after marking and so cannot
            // tell whether a first dependency was seen.
            bool any = false;
            for (const std::uint32_t dependency : assetBundleManifest->DependencyPositions(position))
            {
                if (dependency == CustomAssetBundleManifest::NoDependencyEntry)
                    continue;
                const Expanding& earlier = expanding[dependency];
                // The rest relies on dependencies having places before the bundle that needs them.
                // An empty slot means that order is broken, and its index would be meaningless.
                if (!earlier.Record)
                    throw std::logic_error("asset bundle \"" + name +
                                           "\": a dependency was not requested before it");
                const std::uint32_t at = earlier.PoolIndex;
                if (!any)
                {
                    any = true;
                    firstNeeds = &needsOf(at);
                    firstPlace = at;
                    for (const auto& run : *firstNeeds)
                        emit(run.First, run.Count);
                    emit(at, 1);
                    continue;
                }
                markFirst();
                // A taken place was taken with everything it needs, so the whole dependency can be
                // passed over.
                if (taken[at] == stamp)
                    continue;
                // For E, B came first and marked places 0 and 1. C at place 2 needs place 0, which
                // is already taken, so only place 2 itself is added.
                for (const auto& run : needsOf(at))
                    for (std::uint32_t i = run.First; i < run.First + run.Count; ++i)
                        if (taken[i] != stamp)
                        {
                            taken[i] = stamp;
                            emit(i, 1);
                        }
                taken[at] = stamp;
                emit(at, 1);
            }
            // Copied before `own` is moved into the record, because later places read these runs
            // through needsOf.
            needs[place] = own.Runs;
            needsKnown[place] = true;
            // A dependency gets no completion callback, as the requester waits on its own record;
            // it does share the requester's error callback and retry decision.
            record = std::make_shared<CachedAssetBundleData>(name, std::move(own), nullptr, errorEvent,
                                                             retryHandlingEvent);
            AppendRecord(record);
        }
        expanding[position] = {record, place};
        pool->Records.push_back(record);
        pool->Held.push_back(record.get());
        // The local pointer is moved last, since the statements above still read it.
        dependencies.push_back(std::move(record));
    }
    std::int64_t running = 0;
    for (std::uint32_t place = 0; place < count; ++place)
    {
        // The running sum turns differences into holds. In the example the array is 3, -2, 0, -1,
        // 0, giving D three holds (from B, C and E), B and C one each, and E none.
        running += holds[place];
        if (running > 0)
            dependencies[place]->Hold(errorEvent, static_cast<std::uint32_t>(running));
    }
    return pool;
}

CachedAssetBundleData::Ptr AssetLoaderBase::Request(const std::string& assetBundleName,
                                                    BundleCompletedEvent completedEvent,
                                                    ErrorEvent errorEvent,
                                                    RetryHandlingDelegate retryHandlingEvent)
{
    // A known bundle just gains a waiter. The record keeps the retry decision it was created with;
    // the one passed here is not used, and dependencies are not expanded again.
    if (auto record = FindRecord(assetBundleName))
    {
        record->Register(std::move(completedEvent), std::move(errorEvent));
        return record;
    }
    // Wrapped once so that the main record and all its dependencies share one callback object;
    // null when the caller gave none.
    const CachedAssetBundleData::SharedError sharedError{
        errorEvent ? std::make_shared<const ErrorEvent>(std::move(errorEvent)) : nullptr};
    std::vector<CachedAssetBundleData::Ptr> dependencies;
    std::shared_ptr<CachedAssetBundleData::DependencyPool> pool;
    // Without a manifest, or for a name it does not list, the record is made with no dependencies
    // and still queued.
    const auto start = assetBundleManifest ? assetBundleManifest->PositionOf(assetBundleName) : std::nullopt;
    if (start)
    {
        std::vector<std::uint32_t> all;
        std::vector<std::uint32_t> cycle;
        if (!Walk().From(*start, all, &cycle))
            return FailCyclicRequest(assetBundleName, cycle, std::move(completedEvent), sharedError,
                                     std::move(retryHandlingEvent));
        // Has to happen before the main record is appended, or the queue would reach the bundle
        // ahead of what it needs. The retry decision is still read here and may only be moved
        // afterwards.
        pool = ExpandDependencies(all, sharedError, retryHandlingEvent, dependencies);
    }
    auto record = std::make_shared<CachedAssetBundleData>(assetBundleName, std::move(dependencies),
                                                          std::move(completedEvent), sharedError,
                                                          std::move(retryHandlingEvent));
    if (pool)
        pool->Owner = record; // its list of dependencies holds every record of the pool
    AppendRecord(record);
    return record;
}

CachedAssetBundleData::Ptr AssetLoaderBase::FailCyclicRequest(
    const std::string& assetBundleName, const std::vector<std::uint32_t>& cycle,
    BundleCompletedEvent completedEvent, const CachedAssetBundleData::SharedError& errorEvent,
    RetryHandlingDelegate retryHandlingEvent)
{
    std::string names;
    // Joins the names in the order of the walk, as in "a -> b".
    for (const std::uint32_t position : cycle)
        names.append(names.empty() ? "" : " -> ").append(assetBundleManifest->InfoDic().NameAt(position));
    AssetBundleLog::Error(fmt::format("Dependency cycle: {}", names), assetBundleName, nullptr);
    // Nothing of the request is queued: its record fails at once and holds nothing.
    auto record = std::make_shared<CachedAssetBundleData>(
        assetBundleName, std::vector<CachedAssetBundleData::Ptr>{}, std::move(completedEvent), errorEvent,
        std::move(retryHandlingEvent));
    CallGuarded("error", assetBundleName, [&] { record->Error(AssetBundleException(ErrorType::Null)); });
    // The record was never appended, so there is nothing to take out of the list, and a later
    // request for the same name is checked afresh. The error callback has already run when Request
    // returns.
    record->Release(false, true);
    return record;
}

void AssetLoaderBase::LoadFile(const std::string& typeName, const std::string& assetBundleName,
                               const std::string& assetName, bool isAutoUnload,
                               AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                               RetryHandlingDelegate retryHandlingEvent)
{
    Request(
        assetBundleName,
        [this, typeName, assetBundleName, assetName, isAutoUnload, completedEvent,
         errorEvent](const BundlePtr& bundle)
        {
            // A null bundle is treated like a missing asset, so both end in the Null error of
            // FinishLoad.
            const Engine::LoadedAsset* asset =
                bundle ? bundle->LoadAssetOfType(assetName, typeName) : nullptr;
            FinishLoad(
                asset != nullptr,
                [&]
                {
                    if (completedEvent)
                        completedEvent(*asset);
                },
                errorEvent, assetBundleName, &assetName, isAutoUnload);
        },
        UnloadThenReport(assetBundleName, errorEvent), std::move(retryHandlingEvent));
}

// Results keep the order and length of the names: for "a" and a missing "x" the callback gets the
// asset and an empty entry. It is an error only when none is found, which includes an empty list
// of names.
void AssetLoaderBase::LoadFiles(const std::string& typeName, const std::string& assetBundleName,
                                const std::vector<std::string>& assetNames, bool isAutoUnload,
                                AssetsCompletedEvent completedEvent, ErrorEvent errorEvent,
                                RetryHandlingDelegate retryHandlingEvent)
{
    Request(
        assetBundleName,
        [this, typeName, assetBundleName, assetNames, isAutoUnload, completedEvent,
         errorEvent](const BundlePtr& bundle)
        {
            std::vector<std::optional<Engine::LoadedAsset>> assets;
            assets.reserve(assetNames.size());
            bool anyFound = false;
            for (const std::string& name : assetNames)
            {
                const Engine::LoadedAsset* asset = bundle ? bundle->LoadAssetOfType(name, typeName) : nullptr;
                anyFound = anyFound || asset != nullptr;
                assets.push_back(asset ? std::optional(*asset) : std::nullopt);
            }
            FinishLoad(
                anyFound,
                [&]
                {
                    if (completedEvent)
                        completedEvent(assets);
                },
                errorEvent, assetBundleName, nullptr, isAutoUnload);
        },
        UnloadThenReport(assetBundleName, errorEvent), std::move(retryHandlingEvent));
}

void AssetLoaderBase::LoadSceneFile(const std::string& assetBundleName, const std::string& sceneName,
                                    Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent,
                                    ErrorEvent errorEvent)
{
    // A successful load does not unload the bundle; the hold lasts until UnloadScene gives it
    // back. The empty retry decision leaves failures to the global handlers.
    Request(
        assetBundleName,
        [sceneName, sceneMode, completedEvent, errorEvent](const BundlePtr& bundle)
        { LoadSceneFromBundle(bundle, sceneName, sceneMode, NullSceneIsError(completedEvent, errorEvent)); },
        UnloadThenReport(assetBundleName, errorEvent), {});
}

// Common end of the asset loads. `deliver` is called before this function returns, so it may
// capture the caller's locals by reference.
void AssetLoaderBase::FinishLoad(bool found, const std::function<void()>& deliver,
                                 const ErrorEvent& errorEvent, const std::string& assetBundleName,
                                 const std::string* assetName, bool isAutoUnload)
{
    if (found)
    {
        deliver();
    }
    else
    {
        if (errorEvent)
            errorEvent(AssetBundleException(ErrorType::Null));
        AssetBundleLog::Error("Null", assetBundleName, assetName);
    }
    // Comes after delivery, so the bundle is still held while the callback uses the asset. It also
    // applies when nothing was found.
    if (isAutoUnload)
        Unload(assetBundleName, false, false);
}

ErrorEvent AssetLoaderBase::UnloadThenReport(const std::string& assetBundleName, ErrorEvent errorEvent)
{
    return [this, assetBundleName, errorEvent = std::move(errorEvent)](const AssetBundleException& e)
    {
        // The hold goes back before the caller is told, so it is not left behind if the callback
        // throws.
        Unload(assetBundleName, false, false);
        if (errorEvent)
            errorEvent(e);
    };
}

SceneCompletedEvent AssetLoaderBase::NullSceneIsError(SceneCompletedEvent completedEvent,
                                                      ErrorEvent errorEvent)
{
    // LoadSceneFromBundle reports failure as a null scene; this wrapper turns that into the error
    // callback, so the completion callback never sees null.
    return
        [completedEvent = std::move(completedEvent), errorEvent = std::move(errorEvent)](Engine::Scene* scene)
    {
        if (scene == nullptr)
        {
            if (errorEvent)
                errorEvent(AssetBundleException(ErrorType::Null));
        }
        else if (completedEvent)
            completedEvent(scene);
    };
}

void AssetLoaderBase::LoadSceneFromBundle(const BundlePtr& bundle, const std::string& sceneName,
                                          Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent)
{
    if (!bundle || !bundle->HasScene(sceneName))
    {
        AssetBundleLog::Error("Null", bundle ? bundle->Name() : std::string(), &sceneName);
        if (completedEvent)
            completedEvent(nullptr);
        return;
    }
    // The scene manager builds scenes by name: a builder for this name reads
    // the scene document out of the bundle while the load runs.
    std::weak_ptr<Engine::AssetBundle> weak = bundle;
    // The builder holds the bundle weakly so that registering a scene does not keep the bundle
    // alive. If it was unloaded before the scene is built, the builder throws instead of reading
    // from it.
    Engine::SceneManager::RegisterSceneBuilder(
        sceneName,
        [weak, sceneName](Engine::Scene& scene)
        {
            auto source = weak.lock();
            if (!source)
                throw std::runtime_error("the bundle holding scene \"" + sceneName + "\" was unloaded");
            const auto document = source->LoadSceneData(sceneName);
            if (!document)
                throw std::runtime_error(source->LastError());
            Engine::Prefab::FromText(*document, source->Origin() + ":" + sceneName)->InstantiateAll(&scene);
        });
    StartSceneLoad(sceneName, sceneMode,
                   [sceneName, completedEvent](Engine::Scene* scene)
                   {
                       // Removed before the callback runs: a callback that loads the same scene
                       // again registers a new builder, which a later removal would take away.
                       Engine::SceneManager::UnregisterSceneBuilder(sceneName);
                       if (completedEvent)
                           completedEvent(scene);
                   });
}

void AssetLoaderBase::StartSceneLoad(const std::string& sceneName, Engine::LoadSceneMode sceneMode,
                                     SceneCompletedEvent completedEvent)
{
    auto operation = Engine::SceneManager::LoadSceneAsync(sceneName, sceneMode);
    // A strong pointer inside the operation's own callback would make the operation own itself and
    // never be freed.
    std::weak_ptr<Engine::AsyncOperation> weak = operation;
    operation->OnCompleted(
        [weak, sceneName, completedEvent]
        {
            auto done = weak.lock();
            // The scene is null when the operation is gone, has an error, or no scene of that name
            // is found.
            Engine::Scene* scene =
                done && done->Error().empty() ? Engine::SceneManager::GetSceneByName(sceneName) : nullptr;
            if (done && !done->Error().empty())
                Engine::Log::Error("scene \"{}\" could not be loaded: {}", sceneName, done->Error());
            if (completedEvent)
                completedEvent(scene);
        });
}

void AssetLoaderBase::UnloadScene(const std::string& assetBundleName, const std::string& sceneName,
                                  bool isUnloadScene, Action completedEvent)
{
    if (!isUnloadScene)
    {
        Unload(assetBundleName, false, false);
        return;
    }
    Engine::Scene* scene = Engine::SceneManager::GetSceneByName(sceneName);
    // Used both directly and as the completion of the scene unload, hence the copies. The bundle's
    // hold is given back before the caller is told.
    auto finish = [this, assetBundleName, completedEvent]
    {
        Unload(assetBundleName, false, false);
        if (completedEvent)
            completedEvent();
    };
    if (scene == nullptr)
    {
        finish();
        return;
    }
    // The bundle is let go only once the scene is gone, as the scene may still use its assets
    // until then.
    Engine::SceneManager::UnloadSceneAsync(scene)->OnCompleted(finish);
}

CachedAssetBundleData::Ptr AssetLoaderBase::Download(const std::string& assetBundleName,
                                                     Action completedEvent, ErrorEvent errorEvent,
                                                     RetryHandlingDelegate retryHandlingEvent)
{
    // A download is an ordinary queued request, with its dependencies. On success the hold is
    // given back at once, because the caller wants the transfer and not the loaded bundle.
    return Request(
        assetBundleName,
        [this, assetBundleName, completedEvent](const BundlePtr&)
        {
            Unload(assetBundleName, false, false);
            if (completedEvent)
                completedEvent();
        },
        std::move(errorEvent), std::move(retryHandlingEvent));
}

void AssetLoaderBase::Unload(const std::string& mainAssetBundle, bool isForceRelease, bool unloadFlag)
{
    auto record = FindRecord(mainAssetBundle);
    if (!record)
        return;
    // Release decides by holds and flags which records are finished and hands those back; each
    // must leave list and index, or a later request would find a dead record. An unknown name is
    // ignored.
    for (const auto& released : record->Release(unloadFlag, isForceRelease))
        RemoveRecord(released);
}

float AssetLoaderBase::DownloadProgress() const
{
    // The two differ from the moment a load starts or ends until the next queue step, and 1 is
    // returned in that time. Otherwise it is the running record's progress, or 0 when nothing
    // loads.
    if (loadingAsset != previousAsset)
        return 1.f;
    if (previousAsset)
        return DownloadProgress(previousAsset->AssetBundleName());
    return 0.f;
}

float AssetLoaderBase::DownloadProgress(const std::string& assetBundleName) const
{
    auto record = FindRecord(assetBundleName);
    return record ? record->TotalProgress() : 0.f;
}

bool AssetLoaderBase::IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies) const
{
    // The cache check needs the hash from the manifest, so without one the answer is false.
    if (!assetBundleManifest)
        return false;
    auto cached = [this](const std::string& name)
    {
        return Engine::BundleCache::Default().IsCached(GetAssetBundleUrl(name),
                                                       assetBundleManifest->GetAssetBundleHash(name));
    };
    if (!cached(assetBundleName))
        return false;
    if (!isDependencies)
        return true;
    const auto dependencies = GetDependenciesBundleName(assetBundleName);
    // A bundle without dependencies passes, as the test over an empty list is true.
    return std::all_of(dependencies.begin(), dependencies.end(), cached);
}

std::vector<std::string>
AssetLoaderBase::GetDependenciesBundleName(const std::string& mainAssetBundleName) const
{
    std::vector<std::string> result;
    if (!assetBundleManifest)
        return result;
    std::unordered_set<std::string> seen;
    auto add = [&](const std::string& name)
    {
        if (seen.insert(name).second)
            result.push_back(name);
    };
    // Lists what the dependencies need before the dependencies themselves, each name once at its
    // first appearance. If the main bundle gives C, B and C gives B, the result is B, C.
    const auto direct = assetBundleManifest->GetAllDependencies(mainAssetBundleName);
    for (const std::string& dependency : direct)
        for (const std::string& inner : assetBundleManifest->GetAllDependencies(dependency))
            add(inner);
    for (const std::string& dependency : direct)
        add(dependency);
    return result;
}

std::string AssetLoaderBase::GetAssetBundleUrl(const std::string& assetBundleName) const
{
    // Lower case as in the record index, so one bundle has one address however the caller spells
    // it.
    return StringExtensions::UrlCombine(AssetBundleUtil::PlatformBaseUrl().value_or(""),
                                        NameUtil::ToLower(assetBundleName));
}

void AssetLoaderBase::Release()
{
    // The records are taken out and the index cleared before any is released, so whatever Release
    // sets off finds an empty loader and not a half-released list.
    auto records = std::move(cachedAssetList);
    cachedAssetList.clear();
    recordIndex.clear();
    // The walk was built from the manifest object, so it goes before the manifest does. Clearing
    // the remembered pointer as well keeps a new manifest at the same address from passing for the
    // old one.
    walk.reset();
    walkManifest = nullptr;
    expanding.clear();
    for (const auto& record : records)
        record->Release(true, false);
    assetBundleManifest.reset();
    queueStarted = false;
    loadingAsset.reset();
    previousAsset.reset();
    exception.reset();
    ManifestLoadedEvent().clear();
}

} // namespace QN::AssetBundle
