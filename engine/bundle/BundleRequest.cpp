/*
 * Runs a bundle request as one or two WebRequest transfers. The factories call Start, which picks
 * the cached file or the address; StartTransfer sends it, and OnTransferDone opens the bytes and
 * ends in Complete. A cached copy that cannot be read or opened leads to a second transfer from
 * the address, whose result is final. The transfer holds only a weak reference to the request, so
 * the caller must keep the request alive to get a result.
 */
#include "engine/bundle/BundleRequest.h"

#include "engine/core/CompletionCallback.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"

namespace Engine
{

namespace
{
std::size_t minimumRate = BundleRequest::DefaultMinimumRate;
float minimumRateSeconds = BundleRequest::DefaultMinimumRateSeconds;
} // namespace

void BundleRequest::SetMinimumRate(std::size_t bytesPerSecond, float seconds)
{
    minimumRate = bytesPerSecond;
    // Zero or negative seconds fall back to the default: SetMinimumRate(0, -1) stores 0 bytes and
    // 10 seconds. Transfers already started keep the values they were given.
    minimumRateSeconds = seconds > 0.f ? seconds : DefaultMinimumRateSeconds;
}

std::size_t BundleRequest::MinimumRate()
{
    return minimumRate;
}

BundleRequest::BundleRequest(Form form, std::string url, Hash128 version, BundleCache* cache)
    : form(form)
    , url(std::move(url))
    , version(version)
    , cache(cache)
{
}

BundleRequest::~BundleRequest()
{
    // By now the weak reference in the transfer's callback has expired, so the abort cannot call
    // back into this object.
    if (transfer && !transfer->IsDone())
        transfer->Abort();
}

std::shared_ptr<BundleRequest> BundleRequest::Web(std::string url, Hash128 version, BundleCache& cache)
{
    // The object must belong to a shared_ptr before Start, because StartTransfer calls
    // weak_from_this. The cache is kept as a plain pointer and must outlive the request.
    auto request =
        std::shared_ptr<BundleRequest>(new BundleRequest(Form::Web, std::move(url), version, &cache));
    request->Start();
    return request;
}

std::shared_ptr<BundleRequest> BundleRequest::CacheOrDownload(std::string url, Hash128 version,
                                                              BundleCache& cache)
{
    auto request = std::shared_ptr<BundleRequest>(
        new BundleRequest(Form::CacheOrDownload, std::move(url), version, &cache));
    request->Start();
    return request;
}

std::shared_ptr<BundleRequest> BundleRequest::Local(std::string address)
{
    // There is no cache here, so code that uses the cache pointer must first rule out the Local
    // form.
    auto request =
        std::shared_ptr<BundleRequest>(new BundleRequest(Form::Local, std::move(address), {}, nullptr));
    request->Start();
    return request;
}

void BundleRequest::Start()
{
    if (form == Form::Local)
    {
        StartTransfer(url.find("://") == std::string::npos ? WebRequest::FileUrl(url) : url, false);
        return;
    }
    // An all-zero version never yields a file, so unversioned bundles go straight to the download.
    if (auto file = cache->CachedFile(url, version))
        StartTransfer(WebRequest::FileUrl(file->string()), true);
    else
        StartTransfer(url, false);
}

void BundleRequest::StartTransfer(std::string address, bool readingCache)
{
    transfer = WebRequest::Get(std::move(address));
    // The rate floor is left off when reading the cached file; Local loads do get it.
    if (!readingCache)
        transfer->SetMinimumRate(minimumRate, minimumRateSeconds);
    std::weak_ptr<BundleRequest> weak = weak_from_this();
    transfer->OnCompleted(
        [weak, readingCache](WebRequest&)
        {
            if (auto self = weak.lock())
                self->OnTransferDone(readingCache);
        });
    transfer->Send();
}

void BundleRequest::OnTransferDone(bool readingCache)
{
    // Taking the transfer out frees the member for the second transfer below and keeps the
    // finished one alive until this method returns.
    auto finished = std::move(transfer);
    if (readingCache)
    {
        if (finished->Error().empty())
        {
            auto opened = AssetBundle::LoadFromMemory(finished->TakeBody(), url);
            if (opened)
            {
                bundle = std::move(opened.Bundle);
                fromCache = true;
                Complete();
                return;
            }
            Log::Warning("cached bundle for {} is unreadable and is downloaded again: {}", url, opened.Error);
        }
        // Dropped before the download, so a bad copy is not picked up again by a later request if
        // that download fails. The new transfer passes false, which rules out a loop back into
        // this branch.
        cache->Remove(url, version);
        StartTransfer(url, false);
        return;
    }

    responseCode = finished->ResponseCode();
    if (!finished->Error().empty())
    {
        error = finished->Error();
        networkError = true;
    }
    else if (finished->IsHttpError())
    {
        if (form == Form::CacheOrDownload)
            error = "HTTP status " + std::to_string(responseCode) + " for " + url;
    }
    else
    {
        auto opened = AssetBundle::LoadFromMemory(finished->TakeBody(), url);
        if (!opened)
            error = opened.Error;
        else
        {
            bundle = std::move(opened.Bundle);
            // Only bytes that opened as a bundle reach the cache. They are read back through
            // Data() because TakeBody has already handed them to the bundle. A storing problem is
            // logged and the request still succeeds.
            if (form != Form::Local && version.IsValid())
                if (auto problem = cache->Store(url, version, bundle->Data()); !problem.empty())
                    Log::Warning("bundle {} is loaded but not cached: {}", url, problem);
        }
    }
    Complete();
}

void BundleRequest::Complete()
{
    // Set before the callback runs, so the callback sees a finished request and a Dispose from
    // inside it does nothing.
    done = true;
    if (completed)
        RunCompletionCallback(completed, *this, "bundle request " + url);
}

float BundleRequest::DownloadProgress() const
{
    // A finished request without a bundle reports 0, so progress alone does not tell a failure
    // from a start; check IsDone.
    if (done)
        return bundle ? 1.f : 0.f;
    return transfer ? transfer->DownloadProgress() : 0.f;
}

void BundleRequest::OnCompleted(std::function<void(BundleRequest&)> callback)
{
    // Replaces a callback that has not run yet. On a finished request, Complete runs the new one
    // right away.
    completed = std::move(callback);
    if (done)
        Complete();
}

void BundleRequest::Dispose()
{
    if (done)
        return;
    if (transfer)
    {
        auto running = std::move(transfer);
        // Clearing the callback first keeps the abort from reaching OnTransferDone, so the error
        // set below is the one the caller sees.
        running->OnCompleted({});
        running->Abort();
    }
    error = "Request aborted";
    networkError = true;
    Complete();
}

} // namespace Engine
