/*
 * Loads bundles and manifests by starting a request and then checking it once per frame until it
 * ends. The public load calls first wait for the manifest through a delegate, then hand over to
 * the file-loading methods. LoadBundle is the transfer itself: subclasses supply the request and
 * decide what counts as a failure, while the stall clock, progress and callbacks are handled here.
 * A per-frame check returns true to be called again and false to stop.
 */
#include "framework/assetbundle/BundleTransferLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "framework/assetbundle/AssetBundleConfig.h"
#include "framework/assetbundle/AssetBundleLog.h"
#include "framework/assetbundle/AssetBundleUtil.h"
#include "framework/assetbundle/NameUtil.h"
#include "framework/assetbundle/StringExtensions.h"

namespace QN::AssetBundle
{

// Depends on a flag fixed for the loader: when it is set, "UI/Title" is requested as "ui/title",
// otherwise the name passes unchanged.
std::string BundleTransferLoader::SingleName(const std::string& assetBundleName) const
{
    return lowerCaseSingleNames ? NameUtil::ToLower(assetBundleName) : assetBundleName;
}

void BundleTransferLoader::LoadAsset(const std::string& typeName, const std::string& assetBundleName,
                                     const std::string& assetName, bool isAutoUnload,
                                     AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                                     RetryHandlingDelegate retryHandlingEvent)
{
    // The delegate may run after this loader is gone, so it holds a weak reference. In that case
    // nothing is loaded and neither callback is called.
    Engine::WeakRef<BundleTransferLoader> self(this);
    SetManifestLoadedDelegate(
        [=, name = SingleName(assetBundleName)]
        {
            if (auto* loader = self.Get())
                loader->LoadFile(typeName, name, assetName, isAutoUnload, completedEvent, errorEvent,
                                 retryHandlingEvent);
        });
}

void BundleTransferLoader::LoadMainAsset(const std::string& typeName, const std::string& assetBundleName,
                                         bool isAutoUnload, AssetCompletedEvent completedEvent,
                                         ErrorEvent errorEvent, RetryHandlingDelegate retryHandlingEvent)
{
    // The last segment of the bundle name serves as the asset name, so "ui/title" asks for the
    // asset "title".
    LoadAsset(typeName, assetBundleName, NameUtil::LastSegment(assetBundleName), isAutoUnload,
              std::move(completedEvent), std::move(errorEvent), std::move(retryHandlingEvent));
}

void BundleTransferLoader::LoadAssets(const std::string& typeName, const std::string& assetBundleName,
                                      const std::vector<std::string>& assetNames, bool isAutoUnload,
                                      AssetsCompletedEvent completedEvent, ErrorEvent errorEvent,
                                      RetryHandlingDelegate retryHandlingEvent)
{
    Engine::WeakRef<BundleTransferLoader> self(this);
    // The name is lowered here whatever the loader's flag says, unlike in the calls for one asset
    // or a scene.
    SetManifestLoadedDelegate(
        [=, name = NameUtil::ToLower(assetBundleName)]
        {
            if (auto* loader = self.Get())
                loader->LoadFiles(typeName, name, assetNames, isAutoUnload, completedEvent, errorEvent,
                                  retryHandlingEvent);
        });
}

void BundleTransferLoader::LoadScene(const std::string& assetBundleName, const std::string& sceneName,
                                     Engine::LoadSceneMode sceneMode, SceneCompletedEvent completedEvent,
                                     ErrorEvent errorEvent)
{
    Engine::WeakRef<BundleTransferLoader> self(this);
    SetManifestLoadedDelegate(
        [=, name = SingleName(assetBundleName)]
        {
            if (auto* loader = self.Get())
                loader->LoadSceneFile(name, sceneName, sceneMode, completedEvent, errorEvent);
        });
}

void BundleTransferLoader::Release()
{
    // The game object is destroyed last, after the base class has released its state and the
    // subclass has dropped its static reference to this loader.
    AssetLoaderBase::Release();
    ForgetInstance();
    Engine::Destroy(GetGameObject());
}

void BundleTransferLoader::LoadBundle(const CachedAssetBundleData::Ptr& record,
                                      BundleCompletedEvent completedEvent, ErrorEvent errorEvent)
{
    const std::string url =
        StringExtensions::UrlCombine(AssetBundleUtil::PlatformBaseUrl().value_or(""), record->GetFilename());
    // Without a manifest the default hash is passed as the version. A manifest that does not list
    // the bundle gives the same default.
    const BundleHash version = assetBundleManifest
                                   ? assetBundleManifest->GetAssetBundleHash(record->AssetBundleName())
                                   : BundleHash{};
    auto request = SendBundleRequest(url, version);
    // Read once per transfer, so a later change of the setting affects only transfers started
    // after it.
    const float timeOut = AssetBundleConfig::TimeOutSeconds();
    struct Watch
    {
        float progress = 0.f;
        float stopTime = 0.f;
    };
    // The watch callback may be copied and cannot change values it captured by copy, so the stall
    // clock lives in a shared object.
    auto watch = std::make_shared<Watch>();
    WatchEveryFrame(
        [this, request, record, watch, timeOut, completedEvent, errorEvent]
        {
            const float progress = request->DownloadProgress();
            if (progress != watch->progress)
            {
                // Any change in progress restarts the clock, so a slow transfer that keeps moving
                // is not stopped. With a limit of 10 seconds, 9 quiet seconds followed by a step
                // from 0.30 to 0.31 start again at 0.
                watch->progress = progress;
                watch->stopTime = 0.f;
            }
            else
            {
                watch->stopTime += Engine::Time::DeltaTime();
            }
            // A non-positive time-out would end every transfer on its first quiet
            // frame; it is taken as "no stall limit".
            const bool stalled = timeOut > 0.f && watch->stopTime >= timeOut;
            if (!request->IsDone() && !stalled)
            {
                record->SetProgress(progress);
                return true;
            }
            // Here the request is either done or stalled. Passing "not done" instead of the stall
            // flag means that a transfer finishing on the very frame the limit is reached is
            // judged as finished.
            const std::optional<ErrorType> failure = Classify(*request, !request->IsDone());
            // The bundle is taken out before the request is disposed, and the callbacks run only
            // after that, so they never see a live request.
            const BundlePtr bundle = request->Bundle();
            request->Dispose();
            if (failure)
            {
                if (errorEvent)
                    errorEvent(AssetBundleException(*failure));
            }
            else if (completedEvent)
            {
                completedEvent(bundle);
            }
            return false;
        });
}

// Fetches the manifest as an ordinary web request with no stall limit. A network error or an error
// status ends as NotFound, while a body that arrives but cannot be parsed ends as Null in
// ReadManifest.
void BundleTransferLoader::LoadCustomManifest(const std::string& url, ManifestCompletedEvent completedEvent,
                                              ErrorEvent errorEvent)
{
    auto request = Engine::WebRequest::Get(url);
    request->Send();
    WhenDone(request,
             [url, completedEvent, errorEvent](Engine::WebRequest& done)
             {
                 if (done.IsNetworkError() || done.IsHttpError())
                 {
                     // A network error has its own text; otherwise the status is logged, for
                     // example "HTTP 404".
                     AssetBundleLog::Error(
                         done.IsNetworkError() ? done.Error() : "HTTP " + std::to_string(done.ResponseCode()),
                         url, nullptr);
                     if (errorEvent)
                         errorEvent(AssetBundleException(ErrorType::NotFound));
                     return;
                 }
                 ReadManifest(done.Body(), url, completedEvent, errorEvent);
             });
}

void BundleTransferLoader::ReadManifest(const Engine::WebRequest::Bytes& bytes, const std::string& url,
                                        const ManifestCompletedEvent& completedEvent,
                                        const ErrorEvent& errorEvent)
{
    auto manifest = std::make_shared<CustomAssetBundleManifest>();
    std::string error;
    // TryLoad turns format errors into a false result; other exceptions pass through to the
    // caller.
    if (!manifest->TryLoad(bytes, error))
    {
        AssetBundleLog::Error(error, url, nullptr);
        if (errorEvent)
            errorEvent(AssetBundleException(ErrorType::Null));
        return;
    }
    if (completedEvent)
        completedEvent(std::move(manifest));
}

void BundleTransferLoader::WhenDone(std::shared_ptr<Engine::BundleRequest> request,
                                    std::function<void(Engine::BundleRequest&)> done)
{
    // The callback owns a share of the request and so keeps it alive until it is done. The handler
    // runs before Dispose because it may still need the request's bundle.
    WatchEveryFrame(
        [request, done]
        {
            if (!request->IsDone())
                return true;
            done(*request);
            request->Dispose();
            return false;
        });
}

void BundleTransferLoader::WhenDone(std::shared_ptr<Engine::WebRequest> request,
                                    std::function<void(Engine::WebRequest&)> done)
{
    // There is no Dispose for a web request here; it goes away with its last owner.
    WatchEveryFrame(
        [request, done]
        {
            if (!request->IsDone())
                return true;
            done(*request);
            return false;
        });
}

} // namespace QN::AssetBundle
