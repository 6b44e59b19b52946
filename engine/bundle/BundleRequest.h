#pragma once
// Getting a bundle from an address, in the three forms callers use:
//
// - Web(url, version): the bundle web request. Served from the bundle cache when
//   it holds `url` with `version`, else downloaded, opened and stored. A
//   transport failure sets Error() and IsNetworkError(); an HTTP error status
//   leaves Error() empty with ResponseCode() set and no bundle.
// - CacheOrDownload(url, version): the older cache-or-download call; the same,
//   except that an HTTP error status is reported as an error text as well.
// - Local(address): a plain load of a local file (path or file:// address), no
//   cache, no version.
//
// A version of all zeros means "unversioned": such bundles are downloaded every
// time and never stored. A stored file that no longer opens is dropped and the
// bundle downloaded again. Results arrive in WebRequest::PollAll(), never inside
// the call that starts the request.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/BundleCache.h"
#include "engine/bundle/Hash128.h"

namespace Engine
{

class WebRequest;

class BundleRequest : public std::enable_shared_from_this<BundleRequest>
{
public:
    enum class Form
    {
        Web,
        CacheOrDownload,
        Local,
    };

    static std::shared_ptr<BundleRequest> Web(std::string url, Hash128 version,
                                              BundleCache& cache = BundleCache::Default());
    static std::shared_ptr<BundleRequest> CacheOrDownload(std::string url, Hash128 version,
                                                          BundleCache& cache = BundleCache::Default());
    static std::shared_ptr<BundleRequest> Local(std::string address);

    // The floor of every download: a bundle transfer fails when fewer than
    // `bytesPerSecond` arrive on average for `seconds` in a row (0: no floor).
    // A slow but moving download above it goes on however long it takes.
    static constexpr std::size_t DefaultMinimumRate = 1024;
    static constexpr float DefaultMinimumRateSeconds = 10.f;
    static void SetMinimumRate(std::size_t bytesPerSecond, float seconds = DefaultMinimumRateSeconds);
    static std::size_t MinimumRate();

    ~BundleRequest();

    Form RequestForm() const { return form; }
    const std::string& Url() const { return url; }
    const Hash128& Version() const { return version; }

    bool IsDone() const { return done; }
    float DownloadProgress() const;
    const std::string& Error() const { return error; }
    bool IsNetworkError() const { return networkError; }
    bool IsHttpError() const { return responseCode >= 400; }
    long ResponseCode() const { return responseCode; }
    // True when the bundle came from the cache without any network traffic.
    bool FromCache() const { return fromCache; }
    const std::shared_ptr<AssetBundle>& Bundle() const { return bundle; }

    // Called once when done (at once if already done).
    void OnCompleted(std::function<void(BundleRequest&)> callback);
    // Stops an unfinished transfer; the request ends with an error.
    void Dispose();

private:
    BundleRequest(Form form, std::string url, Hash128 version, BundleCache* cache);
    void Start();
    void StartTransfer(std::string address, bool readingCache);
    void OnTransferDone(bool readingCache);
    void Complete();

    Form form;
    std::string url;
    Hash128 version;
    BundleCache* cache;
    std::shared_ptr<WebRequest> transfer;
    bool done = false;
    bool fromCache = false;
    bool networkError = false;
    long responseCode = 0;
    std::string error;
    std::shared_ptr<AssetBundle> bundle;
    std::function<void(BundleRequest&)> completed;
};

} // namespace Engine
