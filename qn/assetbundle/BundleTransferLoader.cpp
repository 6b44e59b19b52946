/*
 * Runs bundle and manifest transfers by polling them once per frame and ends them in a completed
 * or an error callback. The public load calls are wrapped in delegates that wait for the manifest,
 * because LoadBundle takes each bundle's version hash from it. A variant supplies
 * SendBundleRequest and Classify; the polling, stall limit, logging and callbacks are common. Each
 * watcher returns true to be called again on the next frame and false to stop.
 */
#include "qn/assetbundle/BundleTransferLoader.h"

#include <ctime>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/AssetBundleLog.h"
#include "qn/assetbundle/AssetBundleUtil.h"
#include "qn/assetbundle/NameUtil.h"
#include "qn/assetbundle/StringExtensions.h"

namespace QN::AssetBundle
{
namespace
{

// Time without progress, as the stall limit of every transfer measures it: a
// slow but moving transfer never stalls. A non-positive limit would end every
// transfer on its first quiet frame; it is taken as "no stall limit".
class StallWatch
{
public:
    explicit StallWatch(float timeOut)
        : timeOut(timeOut)
    {
    }
    // Notes this frame's progress; answers whether the limit has run out.
    bool Stalled(double progress)
    {
        // Progress is compared for any change, not for growth. Since last starts at 0, a transfer
        // that has not yet moved counts as quiet from its first frame.
        if (progress != last)
        {
            last = progress;
            stopTime = 0.f;
        }
        else
        {
            stopTime += Engine::Time::DeltaTime();
        }
        // With a limit of 10 seconds and frames of 0.5 seconds, 20 quiet frames in a row end the
        // transfer; a change on the 19th sets the count back to 0.
        return timeOut > 0.f && stopTime >= timeOut;
    }

private:
    float timeOut;
    double last = 0;
    float stopTime = 0.f;
};

} // namespace

std::string BundleTransferLoader::SingleName(const std::string& assetBundleName) const
{
    return lowerCaseSingleNames ? NameUtil::ToLower(assetBundleName) : assetBundleName;
}

void BundleTransferLoader::LoadAsset(const std::string& typeName, const std::string& assetBundleName,
                                     const std::string& assetName, bool isAutoUnload,
                                     AssetCompletedEvent completedEvent, ErrorEvent errorEvent,
                                     RetryHandlingDelegate retryHandlingEvent)
{
    // The delegate may run long after this call, when the component is already destroyed. The weak
    // reference turns that case into a silent drop: neither callback is called.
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
    // The asset name is taken from the bundle name as given, before SingleName may lower-case it.
    LoadAsset(typeName, assetBundleName, NameUtil::LastSegment(assetBundleName), isAutoUnload,
              std::move(completedEvent), std::move(errorEvent), std::move(retryHandlingEvent));
}

void BundleTransferLoader::LoadAssets(const std::string& typeName, const std::string& assetBundleName,
                                      const std::vector<std::string>& assetNames, bool isAutoUnload,
                                      AssetsCompletedEvent completedEvent, ErrorEvent errorEvent,
                                      RetryHandlingDelegate retryHandlingEvent)
{
    Engine::WeakRef<BundleTransferLoader> self(this);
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
    // The base release runs while the scene object still exists. The instance is forgotten before
    // the object is destroyed, so a later CreateInstance does not get the released one.
    AssetLoaderBase::Release();
    ForgetInstance();
    Engine::Destroy(GetGameObject());
}

// Requests the record's file and polls it until it is done or stalled. The record's progress is
// updated only while the transfer runs; the final value is not written here.
void BundleTransferLoader::LoadBundle(const CachedAssetBundleData::Ptr& record,
                                      BundleCompletedEvent completedEvent, ErrorEvent errorEvent)
{
    const std::string url =
        StringExtensions::UrlCombine(AssetBundleUtil::PlatformBaseUrl().value_or(""), record->GetFilename());
    // Without a loaded manifest there is no hash to ask for, so the zero hash is passed.
    const BundleHash version = assetBundleManifest
                                   ? assetBundleManifest->GetAssetBundleHash(record->AssetBundleName())
                                   : BundleHash{};
    auto request = SendBundleRequest(url, version);
    // Shared so that the quiet time survives from frame to frame, even if the stored callback is
    // copied.
    auto watch = std::make_shared<StallWatch>(AssetBundleConfig::TimeOutSeconds());
    WatchEveryFrame(
        [this, request, record, watch, completedEvent, errorEvent]
        {
            const float progress = request->DownloadProgress();
            const bool stalled = watch->Stalled(progress);
            if (!request->IsDone() && !stalled)
            {
                record->SetProgress(progress);
                return true;
            }
            // The request's own state decides, not the stalled flag: a request that finishes on
            // the very frame the limit runs out is judged by its result, not as a timeout.
            const std::optional<ErrorType> failure = Classify(*request, !request->IsDone());
            const BundlePtr bundle = request->Bundle();
            if (failure)
                // What really happened, with the address, before the kind the callers get.
                AssetBundleLog::Error(FailureCause(*request, !request->IsDone()), record->AssetBundleName(),
                                      nullptr);
            // The bundle and the failure text are read before this point, since the request is not
            // to be used after Dispose. The callbacks come last and work only with the saved
            // values.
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

std::string BundleTransferLoader::FailureCause(const Engine::BundleRequest& request, bool stalled)
{
    // Goes from the most specific cause to the least. A stall comes first because an unfinished
    // request may have no error text or status yet.
    if (stalled)
        return fmt::format("no progress for {} seconds from {}", AssetBundleConfig::TimeOutSeconds(),
                           request.Url());
    if (!request.Error().empty())
        return request.Error();
    if (request.IsHttpError())
        return fmt::format("HTTP {} from {}", request.ResponseCode(), request.Url());
    return "no bundle in the answer from " + request.Url();
}

void BundleTransferLoader::LoadCustomManifest(const std::string& url, ManifestCompletedEvent completedEvent,
                                              ErrorEvent errorEvent)
{
    auto request = Engine::WebRequest::Get(url);
    request->Send();
    // The manifest has the stall limit of the bundles: no bytes for the time-out ends it as Timeout.
    auto watch = std::make_shared<StallWatch>(AssetBundleConfig::TimeOutSeconds());
    WatchEveryFrame(
        [request, watch, url, completedEvent, errorEvent]
        {
            if (!request->IsDone())
            {
                // Counts received bytes rather than a fraction, so movement shows even when the
                // total size is unknown.
                if (!watch->Stalled(static_cast<double>(request->DownloadedBytes())))
                    return true;
                AssetBundleLog::Error(
                    fmt::format("no data for {} seconds", AssetBundleConfig::TimeOutSeconds()), url, nullptr);
                // The request is still running here, so it is aborted before the caller learns of
                // the timeout and perhaps starts another.
                request->Abort();
                if (errorEvent)
                    errorEvent(AssetBundleException(ErrorType::Timeout));
                return false;
            }
            // An error status must be caught here, because such an answer can still have a body,
            // which ReadManifest would try to parse as a manifest.
            if (request->IsNetworkError() || request->IsHttpError())
            {
                AssetBundleLog::Error(request->IsNetworkError()
                                          ? request->Error()
                                          : "HTTP " + std::to_string(request->ResponseCode()),
                                      url, nullptr);
                if (errorEvent)
                    errorEvent(AssetBundleException(ErrorType::NotFound));
                return false;
            }
            ReadManifest(request->Body(), url, completedEvent, errorEvent);
            return false;
        });
}

void BundleTransferLoader::ReadManifest(const Engine::WebRequest::Bytes& bytes, const std::string& url,
                                        const ManifestCompletedEvent& completedEvent,
                                        const ErrorEvent& errorEvent)
{
    auto manifest = std::make_shared<CustomAssetBundleManifest>();
    std::string error;
    // Empty bytes from a failed local read also come through here. The manifest is handed on only
    // after it has loaded completely, so callers do not receive a half-read one.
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

// Logs nothing itself, so a caller that wants the cause in the log must write it before calling.
void BundleTransferLoader::DeliverManifestBundle(const Engine::BundleRequest& done,
                                                 const BundleCompletedEvent& completedEvent,
                                                 const ErrorEvent& errorEvent)
{
    if (done.Bundle())
    {
        if (completedEvent)
            completedEvent(done.Bundle());
    }
    else if (errorEvent)
    {
        errorEvent(AssetBundleException(ErrorType::Null));
    }
}

std::string BundleTransferLoader::TimeStampedUrl(const std::string& url)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp changes once per second, so two requests within the same second share an address.
    // It is appended with a question mark, so the address passed in must not already have a query.
    return fmt::format("{0}?t={1:%Y%m%d%H%M%S}", url, local);
}

// There is no stall limit here: a request that does not finish is polled on and done is not
// called.
void BundleTransferLoader::WhenDone(std::shared_ptr<Engine::BundleRequest> request,
                                    std::function<void(Engine::BundleRequest&)> done)
{
    WatchEveryFrame(
        [request, done]
        {
            if (!request->IsDone())
                return true;
            // The request is disposed right after this call, so done must take what it needs, such
            // as the bundle, before it returns.
            done(*request);
            request->Dispose();
            return false;
        });
}

// Same polling for plain web requests, but without a Dispose: the request is freed when its last
// shared owner lets go.
void BundleTransferLoader::WhenDone(std::shared_ptr<Engine::WebRequest> request,
                                    std::function<void(Engine::WebRequest&)> done)
{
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
