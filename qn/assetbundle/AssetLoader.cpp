/*
 * Gives callers one entry point for bundle loading and passes each request to a loader chosen by
 * the configured load type. The loader is created by the first call that needs it and kept until
 * it is destroyed or released; the next use then creates another. Direct calls do nothing, or
 * return a neutral value, when there is no loader. The observable versions start their work on
 * subscription and turn loader callbacks into stream events. RetryHandling decides who answers for
 * a failed load and lets only one answer count.
 */
#include "qn/assetbundle/AssetLoader.h"

#include <memory>

#include "engine/core/Object.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/AssetBundleLog.h"
#include "qn/assetbundle/AssetLoaderFromResources.h"
#include "qn/assetbundle/AssetLoaderFromStreamingAssets.h"
#include "qn/assetbundle/AssetLoaderFromWebRequest.h"

namespace QN::AssetBundle
{

using Engine::Rx::Observable;
using Engine::Rx::ObserverPtr;
using Engine::Rx::Unit;

AssetLoaderBase* AssetLoader::Loader()
{
    // A loader can be destroyed from elsewhere while it is still remembered here, hence the second
    // test.
    if (AssetLoaderBase* current = loader.Get(); current != nullptr && !current->IsDestroyed())
        return current;
    AssetLoaderBase* created = nullptr;
    // The load type is read only when a loader is created, so a later configuration change takes
    // effect after Release. Without the configuration asset this throws. A value outside the three
    // cases leaves the result null, which callers must check.
    switch (AssetBundleConfig::LoadType())
    {
    case LoadType::ResourcesLoad:
        created = AssetLoaderFromResources::CreateInstance();
        break;
    case LoadType::StreamingAssets:
        created = AssetLoaderFromStreamingAssets::CreateInstance();
        break;
    case LoadType::Network:
        created = AssetLoaderFromWebRequest::CreateInstance();
        break;
    }
    loader = created;
    return created;
}

AssetLoader::RetryHandlingId AssetLoader::AddRetryHandlingEvent(RetryHandlingDelegate handler)
{
    return retryHandlingEvent.Add(std::move(handler));
}

void AssetLoader::RemoveRetryHandlingEvent(RetryHandlingId id)
{
    retryHandlingEvent.Remove(id);
}

void AssetLoader::ClearRetryHandlingEvents()
{
    retryHandlingEvent.Clear();
}

// Picks who decides, in this order: nobody if no retry is offered, then the custom handler, then
// the registered handlers, and failing those the load is ignored.
void AssetLoader::RetryHandling(const AssetBundleException& exception, Action retryEvent, Action errorEvent,
                                Action ignoreEvent, const RetryHandlingDelegate& customRetryHandlingEvent)
{
    // An empty retryEvent means a retry is not possible, so the error is reported without asking
    // any handler.
    if (!retryEvent)
    {
        if (errorEvent)
            errorEvent();
        return;
    }
    // Several handlers may answer (a multicast event); the first answer decides.
    auto decided = std::make_shared<bool>(false);
    // Wraps an action so that it runs only if no other answer came first. The three wrappers share
    // one flag on the heap, so a handler may also answer after this function has returned. If one
    // handler calls retry and a second then calls ignore, the second call does nothing.
    auto once = [decided](Action action) -> Action
    {
        return [decided, action = std::move(action)]
        {
            // The flag is set before the action runs, so an answer given from inside the action is
            // dropped too. An empty action still counts as the decision.
            if (*decided)
                return;
            *decided = true;
            if (action)
                action();
        };
    };
    Action retry = once(std::move(retryEvent));
    Action critical = once(std::move(errorEvent));
    Action ignore = once(std::move(ignoreEvent));
    // A custom handler replaces the registered ones for this failure; they are not told about it.
    if (customRetryHandlingEvent)
    {
        customRetryHandlingEvent(exception, retry, critical, ignore);
        return;
    }
    // With no handler registered nobody would ever answer, so the failure is logged and ignored
    // here.
    if (retryHandlingEvent.Empty())
    {
        AssetBundleLog::Error("No retry decision for a failed load (" +
                              std::string(ToString(exception.ErrorType())) + "): ignored");
        ignore();
        return;
    }
    retryHandlingEvent.Emit(exception, retry, critical, ignore);
}

void AssetLoader::Initialize(Action completedEvent, ErrorEvent errorEvent)
{
    // Without a loader neither callback is called, so callers must not wait for one in that case.
    if (AssetLoaderBase* current = Loader())
        current->Initialize(std::move(completedEvent), std::move(errorEvent));
}

bool AssetLoader::IsLoading()
{
    // Even this query creates the loader if there is none yet.
    AssetLoaderBase* current = Loader();
    return current != nullptr && current->IsLoading();
}

std::optional<AssetBundleException> AssetLoader::Exception()
{
    AssetLoaderBase* current = Loader();
    return current ? current->Exception() : std::nullopt;
}

const std::list<CachedAssetBundleData::Ptr>* AssetLoader::CachedAssetList()
{
    // Reads the remembered loader directly, so asking for the list never creates one. The returned
    // pointer belongs to that loader and must not be kept beyond its life.
    AssetLoaderBase* current = loader.Get();
    return current != nullptr && !current->IsDestroyed() ? &current->CachedAssetList() : nullptr;
}

void AssetLoader::LoadScene(const std::string& assetBundleName, Engine::LoadSceneMode sceneMode,
                            SceneCompletedEvent completedEvent, ErrorEvent errorEvent)
{
    // The scene name comes from the bundle name, so a scene must be named like the last segment of
    // its bundle. UnloadScene relies on the same rule.
    if (AssetLoaderBase* current = Loader())
        current->LoadScene(assetBundleName, NameUtil::LastSegment(assetBundleName), sceneMode,
                           std::move(completedEvent), std::move(errorEvent));
}

void AssetLoader::UnloadScene(const std::string& assetBundleName, bool isUnloadScene, Action completedEvent)
{
    if (AssetLoaderBase* current = Loader())
        current->UnloadScene(assetBundleName, NameUtil::LastSegment(assetBundleName), isUnloadScene,
                             std::move(completedEvent));
}

void AssetLoader::UnloadAsset(const std::string& assetBundleName, bool isForceRelease, bool unloadFlag)
{
    if (AssetLoaderBase* current = Loader())
        current->Unload(assetBundleName, isForceRelease, unloadFlag);
}

float AssetLoader::DownloadProgress()
{
    AssetLoaderBase* current = Loader();
    return current ? current->DownloadProgress() : 0.f;
}

float AssetLoader::DownloadProgress(const std::string& assetBundleName)
{
    AssetLoaderBase* current = Loader();
    return current ? current->DownloadProgress(assetBundleName) : 0.f;
}

bool AssetLoader::IsAlreadyDownloaded(const std::string& assetBundleName, bool isDependencies)
{
    AssetLoaderBase* current = Loader();
    return current != nullptr && current->IsAlreadyDownloaded(assetBundleName, isDependencies);
}

void AssetLoader::Release()
{
    AssetLoaderBase* current = loader.Get();
    // Forgotten before it is released, so a call to Loader made during the release gets a new
    // loader and not the one going away.
    loader.Reset();
    if (current != nullptr && !current->IsDestroyed())
        current->Release();
}

Observable<Unit> AssetLoader::LoadSceneAsObservable(const std::string& assetBundleName,
                                                    Engine::LoadSceneMode sceneMode)
{
    // Runs once for each subscription, possibly long after this function returned, which is why
    // the bundle name is captured by value.
    return Engine::Rx::Create<Unit>(
        [=](ObserverPtr<Unit> observer)
        {
            AssetLoaderBase* current = RequireLoader(observer);
            if (current == nullptr)
                return;
            current->LoadScene(
                assetBundleName, NameUtil::LastSegment(assetBundleName), sceneMode,
                [observer](Engine::Scene*)
                {
                    // An exception from the subscriber's OnNext is sent on as the stream's error
                    // and does not escape into the loader's callback. The return keeps OnCompleted
                    // from following it.
                    try
                    {
                        observer->OnNext(Unit{});
                    }
                    catch (...)
                    {
                        observer->OnError(std::current_exception());
                        return;
                    }
                    observer->OnCompleted();
                },
                ErrorTo(observer));
        });
}

Observable<float> AssetLoader::DownloadAsObservable(const std::string& assetBundleName,
                                                    RetryHandlingDelegate retryHandlingEvent)
{
    return Engine::Rx::Create<float>(
        [=](ObserverPtr<float> observer) -> Engine::Rx::Disposable
        {
            AssetLoaderBase* current = RequireLoader(observer);
            if (current == nullptr)
                return {};
            // Nothing to transfer: the stream reports full progress and completes during the
            // subscription.
            if (current->IsAlreadyDownloaded(assetBundleName, true))
            {
                observer->OnNext(1.f);
                observer->OnCompleted();
                return {};
            }
            // Shared by the download callbacks and the per-frame watch. Whichever ends the stream
            // sets it, and the watch then stops reporting.
            auto finished = std::make_shared<bool>(false);
            auto record = current->Download(
                assetBundleName,
                [observer, finished]
                {
                    *finished = true;
                    // Sent whatever the last frame reported, so a finished download always ends on
                    // 1. If the watch had already reported 1, the subscriber gets it twice.
                    observer->OnNext(1.f);
                    observer->OnCompleted();
                },
                [observer, finished](const AssetBundleException& e)
                {
                    *finished = true;
                    // Copies the exception, so it remains valid after the callback's reference has
                    // gone.
                    observer->OnError(std::make_exception_ptr(e));
                },
                retryHandlingEvent);
            // Download may call back before it returns; the stream has then already ended and
            // needs no watch.
            if (!record || record->IsLoadCompleted() || *finished)
                return {};
            // Per-frame progress of this bundle's own transfer; the watch ends with the stream.
            Engine::WeakRef<AssetLoaderBase> owner(current);
            // The watch runs while the loader lives without an error and the record is incomplete.
            // Frames before the transfer starts are skipped, and Distinct drops repeated values:
            // 0.2, 0.2, 0.5 arrives as 0.2, 0.5. Its own end is not passed to the observer,
            // because the download callbacks finish the stream. Disposing the returned
            // subscription stops the watch and not the transfer.
            return Engine::Rx::EveryUpdate()
                .TakeUntilDestroy(current)
                .TakeWhile(
                    [owner, record, finished](std::int64_t)
                    { return !*finished && owner && !owner->Exception() && !record->IsLoadCompleted(); })
                .SkipWhile([record](std::int64_t) { return !record->IsStartLoading(); })
                .Select([record](std::int64_t) { return record->TotalProgress(); })
                .Distinct()
                .Subscribe(
                    [observer, finished](float progress)
                    {
                        // Guards against a progress value arriving after the stream has ended.
                        if (*finished)
                            return;
                        try
                        {
                            observer->OnNext(progress);
                        }
                        catch (...)
                        {
                            *finished = true;
                            observer->OnError(std::current_exception());
                        }
                    },
                    [](std::exception_ptr) {});
        });
}

Observable<Unit> AssetLoader::LoadCompletedAsObservable()
{
    // Defer looks up the loader at each subscription, so the stream follows the loader current at
    // that time.
    return Engine::Rx::Defer(
        []
        {
            AssetLoaderBase* current = Loader();
            if (current == nullptr)
                return Engine::Rx::Throw<Unit>(std::make_exception_ptr(
                    std::runtime_error("asset loader: the configured LoadType has no loader variant")));
            Engine::WeakRef<AssetLoaderBase> owner(current);
            // Polls once per update and emits a single unit on the first one that finds the loader
            // idle, so even an idle loader answers with an update and not at once. If the loader
            // is destroyed first, the stream completes without a value.
            return Engine::Rx::EveryUpdate()
                .TakeUntilDestroy(current)
                .Where([owner](std::int64_t) { return owner && !owner->IsLoading(); })
                .Take(1)
                .AsUnitObservable();
        });
}

} // namespace QN::AssetBundle
