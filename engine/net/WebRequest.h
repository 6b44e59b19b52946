#pragma once
// One HTTP(S) or file:// transfer, driven by the frame loop.
//
// Send() hands the transfer to a shared libcurl multi handle; PollAll(), called
// once per frame (a BeforeUpdate frame hook), advances every transfer without
// blocking and runs completion callbacks on the calling (main) thread.
// SendBlocking() runs the same transfer to the end on the calling thread and
// fills the same result fields.
//
// Outcome: IsDone() once finished; Error() is the transport failure text (empty
// when the transfer itself worked, whatever the HTTP status), saying what
// happened with the address: refused, closed after N of M bytes, larger than
// the limit, timed out, too slow; ResponseCode() is
// the HTTP status (0 for file:// and when no answer came); ResponseHeaders()
// keeps header names as the server sent them; Body() holds the body bytes.
//
// Redirects (http and https only) are followed, but a request that carries a
// body (POST, PUT) or a credential header never follows one to another origin
// (scheme, host and port), and a body request follows only 307 and 308, which
// send the body again: a 301, 302 or 303 would drop it. A refused redirect
// ends the transfer with an error text that names both addresses.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

class WebRequest : public std::enable_shared_from_this<WebRequest>
{
public:
    using Bytes = std::vector<std::uint8_t>;
    using HeaderMap = std::map<std::string, std::string>;
    enum class Method
    {
        Get,
        Post,
        Put,
    };
    enum class State
    {
        Created,
        InFlight,
        Done,
    };

    // Bodies larger than this fail with an error text unless a request sets its own limit.
    static constexpr std::size_t DefaultMaxBodySize = 256u * 1024u * 1024u;

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, Bytes body,
                                            std::string contentType = "application/octet-stream");
    static std::shared_ptr<WebRequest> Post(std::string url, std::string_view body,
                                            std::string contentType = "text/plain; charset=utf-8");
    // A form post: fields sent as application/x-www-form-urlencoded, in order.
    static std::shared_ptr<WebRequest>
    PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields);
    static std::shared_ptr<WebRequest> Put(std::string url, Bytes body,
                                           std::string contentType = "application/octet-stream");

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return url; }
    Method RequestMethod() const { return method; }

    // Set before sending. A later value for the same name replaces the earlier one.
    void SetRequestHeader(std::string name, std::string value);
    // A header that carries a secret (an access key, a session token): as
    // SetRequestHeader, and the request keeps to its origin on redirects.
    void SetCredentialHeader(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& RequestHeaders() const { return requestHeaders; }
    // Whole-transfer limit in seconds; 0 means none.
    float Timeout() const { return timeoutSeconds; }
    void SetTimeout(float seconds);
    std::size_t MaxBodySize() const { return maxBodySize; }
    void SetMaxBodySize(std::size_t bytes) { maxBodySize = bytes; }
    // Minimum rate for large transfers: the transfer fails when fewer than
    // `bytesPerSecond` arrive on average over `seconds` in a row, so a slow
    // but moving download goes on while a drip or a silent peer ends. 0: none.
    void SetMinimumRate(std::size_t bytesPerSecond, float seconds = 10.f);
    std::size_t MinimumRate() const { return minimumRate; }

    // Called once when the transfer ends (also after Abort), on the thread that
    // finished it. Set after completion, it runs at once.
    void OnCompleted(std::function<void(WebRequest&)> callback);

    // Starts the transfer; it advances in PollAll(). A request is sent once.
    void Send();
    // Runs the transfer to its end on the calling thread.
    void SendBlocking();
    // Stops an unfinished transfer; it ends with the error "Request aborted".
    void Abort();

    State CurrentState() const { return state; }
    bool IsDone() const { return state == State::Done; }
    // 0..1 over the body; 1 once the transfer succeeded. Stays 0 while the size is unknown.
    float DownloadProgress() const;
    std::uint64_t DownloadedBytes() const { return downloadedBytes; }
    const std::string& Error() const { return error; }
    bool IsNetworkError() const { return IsDone() && !error.empty(); }
    bool IsHttpError() const { return IsDone() && error.empty() && responseCode >= 400; }
    long ResponseCode() const { return responseCode; }
    const HeaderMap& ResponseHeaders() const { return responseHeaders; }
    // Header lookup ignoring letter case, as HTTP header names are compared.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    const Bytes& Body() const { return body; }
    Bytes TakeBody() { return std::move(body); }
    std::string Text() const { return std::string(body.begin(), body.end()); }

    // Advances every transfer in flight and finishes those that ended. Main thread, once per frame.
    static void PollAll();
    // Sleeps up to `milliseconds` or until a transfer has something to do (for loops outside a frame loop).
    static void Wait(int milliseconds);
    static std::size_t InFlightCount();
    // Aborts every transfer in flight (application shutdown).
    static void AbortAll();

    // "file://" address of a local path, percent-encoded so any file name works.
    static std::string FileUrl(const std::string& path);
    static Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

    struct Transfer; // the transport's state (curl or fetch), private to the implementation

private:
    WebRequest(std::string url, Method method, Bytes body, std::string contentType);
    void Finish(int curlCode);
    std::string TransportError(int curlCode) const;
    void RunCompleted();
    // The end of a transfer, after the transport let go of it: the expected
    // size becomes what arrived (on success), the request body's memory goes,
    // the state is Done and the completion callback runs.
    void Settle();
    // The requests the transport is running (a copy: aborting one changes the set).
    static std::vector<std::shared_ptr<WebRequest>> Running();

    friend struct Transfer;
    friend struct WebRequestPump;

    std::string url;
    Method method;
    Bytes requestBody;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> requestHeaders;
    bool carriesCredential = false;
    float timeoutSeconds = 0.f;
    std::size_t maxBodySize = DefaultMaxBodySize;
    std::size_t minimumRate = 0;
    float minimumRateSeconds = 10.f;
    std::function<void(WebRequest&)> completed;

    State state = State::Created;
    // Shared, so the transport that completes the type (curl or fetch) is the only file that needs it.
    std::shared_ptr<Transfer> transfer;
    std::uint64_t downloadedBytes = 0;
    std::uint64_t expectedBytes = 0;
    bool bodyTooLarge = false;
    std::string refusedRedirect; // why a redirect was not followed
    std::atomic<bool> aborted = false;
    std::string error;
    long responseCode = 0;
    HeaderMap responseHeaders;
    Bytes body;
};

} // namespace Engine
