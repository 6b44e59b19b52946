// The desktop transport of WebRequest: libcurl easy handles on one shared multi handle.
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

#include "engine/net/CurlLibrary.h"
#include "engine/net/HeaderName.h"
#include "engine/net/LocalFile.h"

namespace Engine
{

namespace
{

// Returns a view into the caller's text, valid only as long as that text. Line ends are cut from
// the back only, so a header value " text/html\r\n" gives "text/html" and a bare "\r\n" gives an
// empty view.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Scheme, lower-cased host and port (the scheme's default when not given).
struct Origin
{
    std::string Scheme, Host, Port;
    // Compares all three fields as plain text, which works because Resolve() lower-cases the host
    // and fills in the default port: an https address without a port equals the same one with port
    // 443. http and https on one host differ.
    bool operator==(const Origin&) const = default;
};

// `location` (none: `base` itself) resolved against `base`, with its origin;
// none when it is not an address.
std::optional<std::pair<std::string, Origin>> Resolve(const std::string& base,
                                                      const std::string& location = {})
{
    CURLU* url = Net::Curl().Url();
    if (url == nullptr)
        return std::nullopt;
    std::optional<std::pair<std::string, Origin>> result;
    // Setting the whole URL a second time on the same handle makes curl resolve it against the
    // first, so a relative Location such as "/next" keeps the base's scheme, host and port.
    if (Net::Curl().UrlSet(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        (location.empty() || Net::Curl().UrlSet(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK))
    {
        // Copies one part out and frees curl's own string with curl's free function. The flags
        // apply to that part only.
        auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string>
        {
            char* text = nullptr;
            if (Net::Curl().UrlGet(url, which, &text, flags) != CURLUE_OK || text == nullptr)
                return std::nullopt;
            std::string value = text;
            Net::Curl().Free(text);
            return value;
        };
        auto full = part(CURLUPART_URL, 0);
        auto scheme = part(CURLUPART_SCHEME, 0);
        auto host = part(CURLUPART_HOST, 0);
        // Without this flag curl reports an error for an address that names no port, and the whole
        // result would be none.
        auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
        if (full && scheme && host && port)
        {
            // The cast to unsigned char matters: std::tolower is undefined for negative values,
            // which a plain char can hold.
            std::transform(host->begin(), host->end(), host->begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            result.emplace(*full, Origin{*scheme, *host, *port});
        }
    }
    Net::Curl().UrlCleanup(url);
    return result;
}

// "%g" drops trailing zeros, so 30 gives "30" and 2.5 gives "2.5" in messages.
std::string FormatSeconds(float seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(seconds));
    return text;
}

// The statuses whose Location CheckRedirect() has to judge. Others, such as 304, pass through as
// ordinary answers.
bool IsFollowedRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// The curl easy handle of one request and the header list it sends; none for
// a local file, which is read without curl.
struct WebRequest::Transfer
{
    // Stays null for a local file; Finish() and the destructor test it before they call curl.
    CURL* easy = nullptr;
    // Tells Abort() where to look for the request: among the pump's answered files or its running
    // curl handles.
    bool local = false;
    std::string failure; // why a local file could not be read
    curl_slist* headers = nullptr;
    // Curl writes here for as long as the handle lives, so the buffer sits beside the handle in
    // the same object. An empty text makes TransportError() fall back to curl's general message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The address of the answer being read, and that answer's status and Location.
    std::string currentUrl;
    // Set from the status line by OnHeader() and read by CheckRedirect() when the same answer's
    // headers end.
    long status = 0;
    std::string location;

    // The easy handle goes first because it still points to the header list. With both null, as
    // for a local file, curl is not touched and so not loaded on this account.
    ~Transfer()
    {
        if (easy)
            Net::Curl().EasyCleanup(easy);
        if (headers)
            Net::Curl().SlistFreeAll(headers);
    }

    // Curl's write callback: appends a chunk to the body. Returning anything but the chunk's size
    // ends the transfer, and bodyTooLarge then lets Finish() name the real cause instead of a
    // write error.
    static size_t OnBody(char* data, size_t size, size_t count, void* user)
    {
        auto& request = *static_cast<WebRequest*>(user);
        const size_t bytes = size * count;
        // Tested before the chunk is stored, so the body never grows past the limit. With a limit
        // of 1000 and 900 bytes held, a chunk of 200 is refused whole and 900 stay.
        if (request.body.size() + bytes > request.maxBodySize)
        {
            request.bodyTooLarge = true;
            return 0; // makes curl stop with a write error
        }
        // Reserves once, at the first chunk, to avoid repeated growth. The announced size is
        // capped at the limit, so a huge Content-Length cannot claim more memory than the body may
        // use.
        if (request.body.empty() && request.expectedBytes > 0)
            request.body.reserve(
                static_cast<size_t>(std::min<std::uint64_t>(request.expectedBytes, request.maxBodySize)));
        request.body.insert(request.body.end(), data, data + bytes);
        request.downloadedBytes = request.body.size();
        return bytes;
    }

    // Curl's header callback, called with one header line at a time: a status line starts a new
    // answer, a blank line ends its headers, and the lines between are stored by name.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto& request = *static_cast<WebRequest*>(user);
        const size_t bytes = size * count;
        // Curl does not end the data with a NUL, so the line is bounded by its length.
        std::string_view line(data, bytes);
        Transfer& transfer = *request.transfer;
        if (line.starts_with("HTTP/"))
        {
            // A new response begins (after a redirect or an interim answer): forget the earlier headers.
            request.responseHeaders.clear();
            // Takes the three characters after the first space: "HTTP/1.1 301 Moved" gives 301. A
            // line without a space gives 0, which is no redirect.
            const auto space = line.find(' ');
            transfer.status = space == std::string_view::npos
                                  ? 0
                                  : std::atol(std::string(line.substr(space + 1, 3)).c_str());
            transfer.location.clear();
            return bytes;
        }
        // The blank line is the last chance to stop a redirect: status and Location are both known
        // by now, and curl has not yet sent the next request.
        if (Trim(line).empty())
            return transfer.CheckRedirect(request) ? bytes : 0; // 0 stops the transfer
        // Splits at the first colon only, so a value that holds colons itself, like an address
        // with a port, stays whole. Lines without a colon are skipped.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return bytes;
        const std::string name(Trim(line.substr(0, colon)));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (name.empty())
            return bytes;
        // A repeated header is joined to the earlier value with a comma: "a" then "b" is stored as
        // "a, b".
        auto [it, inserted] = request.responseHeaders.try_emplace(name, value);
        if (!inserted)
            it->second.append(", ").append(value);
        if (EqualsIgnoreCase(name, "Location"))
            transfer.location = std::string(value);
        if (EqualsIgnoreCase(name, "Content-Length"))
        {
            // std::stoull throws on text that is no number or is too large. The exception must not
            // pass through curl's C code, so it ends here, and 0 stands for an unknown size.
            try
            {
                request.expectedBytes = std::stoull(std::string(value));
            }
            catch (const std::exception&)
            {
                request.expectedBytes = 0;
            }
        }
        return bytes;
    }

    // Curl's progress callback, which it also calls while no data arrives. A result other than 0
    // stops the transfer; this is how an abort reaches a transfer that the pump does not hold.
    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t)
    {
        auto& request = *static_cast<WebRequest*>(user);
        // Curl passes 0 while the total is unknown; skipping that keeps a size already taken from
        // Content-Length.
        if (dlTotal > 0)
            request.expectedBytes = static_cast<std::uint64_t>(dlTotal);
        request.downloadedBytes = static_cast<std::uint64_t>(std::max<curl_off_t>(dlNow, 0));
        return request.aborted ? 1 : 0;
    }

    // At the end of an answer's headers: whether curl may go on. A redirect
    // that the request may not follow is refused here, before it is followed.
    bool CheckRedirect(WebRequest& request)
    {
        // Without a Location there is nothing to follow, so the answer is delivered as it stands.
        if (!IsFollowedRedirect(status) || location.empty())
            return true;
        // Every method but Get counts as having a body, even when that body is empty.
        const bool hasBody = request.method != Method::Get;
        // A plain Get gives nothing away and may go to any origin; curl's own limits on protocol
        // and count still apply.
        if (!hasBody && !request.carriesCredential)
            return true;
        const auto from = Resolve(currentUrl);
        // Resolved against the current hop, not the first address, since a relative Location
        // refers to the page that sent it.
        const auto to = Resolve(currentUrl, location);
        const std::string target = to ? to->first : location;
        std::string why;
        // An address that cannot be resolved counts as another origin, so doubt leads to refusal.
        // For the same origin, a request with a body still needs 307 or 308: after 301, 302 or 303
        // curl would go on without the body.
        if (!from || !to || !(from->second == to->second))
            why = hasBody ? "a request with a body does not follow a redirect to another origin"
                          : "a request with a credential does not follow a redirect to another origin";
        else if (hasBody && status != 307 && status != 308)
            why = "the redirect would drop the request body";
        if (why.empty())
        {
            // Moves on to the next hop, so that a chain of redirects is judged step by step.
            currentUrl = target;
            return true;
        }
        // Finish() reports this text ahead of curl's code, which would only speak of a failed
        // write.
        request.refusedRedirect = "Redirect " + std::to_string(status) + " from " + currentUrl + " to " +
                                  target + " not followed: " + why;
        return false;
    }

    // Creates the easy handle and sets every option from the request. The handle keeps raw
    // pointers to the request, its body, the error buffer and the header list, so all of these
    // must outlive the transfer.
    void Setup(WebRequest& request)
    {
        currentUrl = request.url;
        easy = Net::Curl().EasyInit();
        if (!easy)
            throw std::runtime_error("libcurl could not create a transfer");
        Net::Curl().EasySetopt(easy, CURLOPT_URL, request.url.c_str());
        Net::Curl().EasySetopt(easy, CURLOPT_PRIVATE, &request);
        Net::Curl().EasySetopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        // Keeps curl from using signals for its timeouts, which is unsafe in a program with
        // several threads.
        Net::Curl().EasySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        // Web and local files only; redirects may not switch to local files.
        Net::Curl().EasySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
        Net::Curl().EasySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Curl follows redirects itself, at most ten; OnHeader() can still veto each one through
        // CheckRedirect().
        Net::Curl().EasySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        Net::Curl().EasySetopt(easy, CURLOPT_MAXREDIRS, 10L);
        // Certificates from the system store, always verified.
        Net::Curl().EasySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        Net::Curl().EasySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        Net::Curl().EasySetopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        Net::Curl().EasySetopt(easy, CURLOPT_WRITEDATA, &request);
        Net::Curl().EasySetopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        Net::Curl().EasySetopt(easy, CURLOPT_HEADERDATA, &request);
        // Progress reports are off by default; without this line OnProgress() would not run, and
        // an abort flag would go unnoticed.
        Net::Curl().EasySetopt(easy, CURLOPT_NOPROGRESS, 0L);
        Net::Curl().EasySetopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        Net::Curl().EasySetopt(easy, CURLOPT_XFERINFODATA, &request);
        // Curl takes whole seconds here, and 0 would switch the check off, so the time is rounded
        // and kept at 1 or more: 0.4 becomes 1, and 2.6 becomes 3.
        if (request.minimumRate > 0)
        {
            Net::Curl().EasySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(request.minimumRate));
            Net::Curl().EasySetopt(easy, CURLOPT_LOW_SPEED_TIME,
                                   std::max(1L, static_cast<long>(std::lround(request.minimumRateSeconds))));
        }
        // Rounded up because 0 milliseconds means no timeout to curl: 0.0004 s becomes 1 ms, and
        // 1.5 s becomes 1500 ms. A timeout of zero or less leaves the option unset.
        if (request.timeoutSeconds > 0.f)
            Net::Curl().EasySetopt(
                easy, CURLOPT_TIMEOUT_MS,
                static_cast<long>(std::ceil(static_cast<double>(request.timeoutSeconds) * 1000.0)));

        switch (request.method)
        {
        case Method::Get:
            Net::Curl().EasySetopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        // Put is sent by the same route as Post, with only the method name replaced.
        case Method::Post:
        case Method::Put:
            if (request.method == Method::Put)
                Net::Curl().EasySetopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            // The size is given explicitly because the body may contain zero bytes, at which curl
            // would otherwise stop counting.
            Net::Curl().EasySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                   static_cast<curl_off_t>(request.requestBody.size()));
            // Curl keeps this pointer and makes no copy, so requestBody must not change or move
            // until the transfer ends.
            Net::Curl().EasySetopt(easy, CURLOPT_POSTFIELDS, request.requestBody.data());
            break;
        }

        bool hasContentType = false;
        bool hasExpect = false;
        for (const auto& [name, value] : request.requestHeaders)
        {
            hasContentType |= EqualsIgnoreCase(name, "Content-Type");
            hasExpect |= EqualsIgnoreCase(name, "Expect");
            // Curl's notation: "Name;" sends a header with an empty value, while "Name:" would
            // remove the header instead.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            headers = Net::Curl().SlistAppend(headers, line.c_str());
        }
        // Without a Content-Type of its own, a request with a body would get curl's default for
        // web forms.
        if (request.method != Method::Get && !hasContentType)
            headers = Net::Curl().SlistAppend(headers, ("Content-Type: " + request.contentType).c_str());
        // A caller's own Expect header is left in force.
        if (!hasExpect)
            headers =
                Net::Curl().SlistAppend(headers, "Expect:"); // no 100-continue round trip for large bodies
        // Curl does not copy the list either; it is freed in the destructor, after the handle.
        Net::Curl().EasySetopt(easy, CURLOPT_HTTPHEADER, headers);
    }
};

// The shared multi handle and the requests it is running. The handle (and
// with it libcurl) is made by the first transfer that needs curl; local files
// are read at once and answered on the next poll.
struct WebRequestPump
{
    CURLM* multi = nullptr;
    // Keyed by easy handle because curl names a finished transfer by that alone. The shared
    // pointer keeps the request alive while curl's callbacks hold raw pointers to it.
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> inFlight;
    std::vector<std::shared_ptr<WebRequest>> answered; // local files, read

    static WebRequestPump& Instance()
    {
        static WebRequestPump pump;
        return pump;
    }

    WebRequestPump() = default;
    ~WebRequestPump()
    {
        // No multi handle means that no request was ever added, as Add() creates it first.
        if (!multi)
            return;
        // Handles leave the multi handle before clear() can destroy them, and the multi handle
        // itself goes last; curl asks for this order.
        for (auto& [easy, request] : inFlight)
            Net::Curl().MultiRemoveHandle(multi, easy);
        inFlight.clear();
        Net::Curl().MultiCleanup(multi);
    }

    CURLM* Multi()
    {
        if (!multi)
        {
            multi = Net::Curl().MultiInit();
            if (!multi)
                throw std::runtime_error("libcurl could not create its transfer pump");
        }
        return multi;
    }

    // A local file's answer: its read failed, was too large or holds the body.
    static void FinishLocal(WebRequest& request)
    {
        // The codes are the ones curl would give in these cases, so Finish() treats local files
        // and web transfers alike.
        request.Finish(!request.transfer->failure.empty() ? CURLE_FILE_COULDNT_READ_FILE
                       : request.bodyTooLarge             ? CURLE_WRITE_ERROR
                                                          : CURLE_OK);
    }

    // Finds the request by identity and returns its owning pointer, so the caller can still finish
    // it after the list has let go. Null means that it was not waiting here.
    std::shared_ptr<WebRequest> RemoveAnswered(const WebRequest* request)
    {
        auto it =
            std::find_if(answered.begin(), answered.end(), [&](const auto& r) { return r.get() == request; });
        if (it == answered.end())
            return nullptr;
        auto found = std::move(*it);
        answered.erase(it);
        return found;
    }

    void Add(std::shared_ptr<WebRequest> request)
    {
        CURL* easy = request->transfer->easy;
        // Recorded in the map only after curl has accepted the handle; a refusal throws and leaves
        // the map as it was.
        if (const CURLMcode code = Net::Curl().MultiAddHandle(Multi(), easy); code != CURLM_OK)
            throw std::runtime_error(std::string("libcurl refused a transfer: ") +
                                     Net::Curl().MultiStrerror(code));
        inFlight.emplace(easy, std::move(request));
    }

    // Takes a request out of both the map and curl, and passes ownership to the caller. Null means
    // that the pump does not run this handle, as with a blocking transfer.
    std::shared_ptr<WebRequest> Remove(CURL* easy)
    {
        auto it = inFlight.find(easy);
        if (it == inFlight.end())
            return nullptr;
        auto request = std::move(it->second);
        inFlight.erase(it);
        Net::Curl().MultiRemoveHandle(multi, easy);
        return request;
    }

    // Delivers the local files read so far, lets curl do whatever work is ready without waiting,
    // and then finishes the transfers that are done.
    void Poll()
    {
        std::vector<std::shared_ptr<WebRequest>> read;
        // Swapped out first, so a local request sent while these are being finished joins the
        // fresh list and waits for the next poll.
        read.swap(answered);
        for (auto& request : read)
            FinishLocal(*request);
        if (inFlight.empty())
            return;
        int running = 0;
        Net::Curl().MultiPerform(multi, &running);
        std::vector<std::pair<std::shared_ptr<WebRequest>, CURLcode>> finished;
        int queued = 0;
        while (CURLMsg* message = Net::Curl().MultiInfoRead(multi, &queued))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Copied before Remove(), because taking the handle out of the multi handle makes
            // curl's message invalid.
            const CURLcode code = message->data.result;
            if (auto request = Remove(message->easy_handle))
                finished.emplace_back(std::move(request), code);
        }
        // Finished in a separate loop, after curl's queue is drained, so requests sent or aborted
        // along the way cannot disturb that walk. The list owns each request until its turn is
        // over.
        for (auto& [request, code] : finished)
            request->Finish(code);
    }
};

namespace
{

// Reads a local file into the request as curl's file:// transfer would.
void ReadLocal(WebRequest::Transfer& transfer, const std::string& url, std::size_t maxBody,
               WebRequest::Bytes& body, bool& tooLarge)
{
    Net::LocalFile file = Net::ReadLocalFile(url, maxBody);
    body = std::move(file.Body);
    transfer.failure = std::move(file.Error);
    tooLarge = file.TooLarge;
}

} // namespace

// Starts the request and returns; the outcome comes from a later Poll(). A local file is read
// right here, so a large one delays the caller, but its answer waits for the poll like any other.
void WebRequest::Send()
{
    if (state != State::Created)
        throw std::logic_error("a request is sent only once: " + url);
    transfer = std::make_shared<Transfer>();
    if (Net::IsLocalFileUrl(url))
    {
        transfer->local = true;
        ReadLocal(*transfer, url, maxBodySize, body, bodyTooLarge);
        downloadedBytes = expectedBytes = body.size();
        state = State::InFlight;
        // The pump becomes an owner, so the request survives even if the caller drops its own
        // pointer.
        WebRequestPump::Instance().answered.push_back(shared_from_this());
        return;
    }
    transfer->Setup(*this);
    state = State::InFlight;
    WebRequestPump::Instance().Add(shared_from_this());
}

// Runs the request to its end on the calling thread. It does not join the pump, so Running() does
// not list it and PollAll() does not move it forward.
void WebRequest::SendBlocking()
{
    if (state != State::Created)
        throw std::logic_error("a request is sent only once: " + url);
    transfer = std::make_shared<Transfer>();
    // Set before the transfer starts, so that Abort() takes it for a running request and raises
    // the flag.
    state = State::InFlight;
    if (Net::IsLocalFileUrl(url))
    {
        transfer->local = true;
        ReadLocal(*transfer, url, maxBodySize, body, bodyTooLarge);
        downloadedBytes = expectedBytes = body.size();
        WebRequestPump::FinishLocal(*this);
        return;
    }
    transfer->Setup(*this);
    Finish(Net::Curl().EasyPerform(transfer->easy));
}

void WebRequest::Abort()
{
    // Never sent, so there is no transfer: Finish() skips the status query and reports "Request
    // aborted". The state has left Created, so a later Send() throws.
    if (state == State::Created)
    {
        aborted = true;
        state = State::InFlight;
        Finish(CURLE_ABORTED_BY_CALLBACK);
        return;
    }
    // A request that is already done keeps its result; aborting it does nothing.
    if (state != State::InFlight)
        return;
    aborted = true;
    if (!transfer)
        return;
    auto& pump = WebRequestPump::Instance();
    if (transfer->local)
    {
        // Holding the owning pointer keeps this object alive until Finish() returns, even when the
        // pump was the last owner.
        if (auto self = pump.RemoveAnswered(this))
        {
            // Read already, but an aborted request delivers nothing.
            body.clear();
            downloadedBytes = 0;
            self->Finish(CURLE_ABORTED_BY_CALLBACK);
        }
        return;
    }
    // A blocking transfer on another thread notices the flag in its progress callback.
    if (auto self = pump.Remove(transfer->easy))
        self->Finish(CURLE_ABORTED_BY_CALLBACK);
}

// The common end of every request: takes the status, picks one error text, drops the transfer and
// settles. The code is an int holding a CURLcode.
void WebRequest::Finish(int curlCode)
{
    const auto code = static_cast<CURLcode>(curlCode);
    if (transfer && transfer->easy)
    {
        // Asked before the transfer is dropped, as the status lives in the easy handle. Local
        // files have no handle and leave responseCode alone.
        long status = 0;
        Net::Curl().EasyGetinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        responseCode = status;
    }
    // The most specific cause wins. An abort, a refused redirect and an oversized body also end
    // with a curl error code, whose general text would hide the reason.
    if (aborted)
        error = "Request aborted";
    else if (!refusedRedirect.empty())
        error = refusedRedirect;
    else if (bodyTooLarge)
        error = "Response body of " + url + " is larger than the limit of " + std::to_string(maxBodySize) +
                " bytes";
    else if (code != CURLE_OK)
        error = TransportError(code);
    // Only now, since TransportError() still reads the transfer's failure text and error buffer.
    transfer.reset();
    Settle();
}

std::string WebRequest::TransportError(int curlCode) const
{
    const auto code = static_cast<CURLcode>(curlCode);
    // Gives "100 of 400 bytes" when the size is known, and "100 bytes" when expectedBytes is 0.
    const std::string received = expectedBytes > 0 ? std::to_string(downloadedBytes) + " of " +
                                                         std::to_string(expectedBytes) + " bytes"
                                                   : std::to_string(downloadedBytes) + " bytes";
    // Prefers the local file's failure, then curl's message for this transfer, then its general
    // text for the code. The first choice needs no call to curl, so a file that cannot be read
    // does not load the library.
    const std::string detail = transfer && !transfer->failure.empty() ? transfer->failure
                               : transfer && transfer->errorBuffer[0] ? transfer->errorBuffer
                                                                      : Net::Curl().EasyStrerror(code);
    switch (code)
    {
    case CURLE_COULDNT_CONNECT:
        return "Connection refused by " + url + " (" + detail + ")";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Host not found for " + url + " (" + detail + ")";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return "Connection closed by the server after " + received + " from " + url + " (" + detail + ")";
    case CURLE_OPERATION_TIMEDOUT:
        // Curl uses one code for both limits. If only the rate is set, the rate is blamed; if both
        // are set, curl's words "too slow" tell them apart.
        if (minimumRate > 0 &&
            (timeoutSeconds <= 0.f || std::string_view(detail).find("too slow") != std::string_view::npos))
            return "Too slow: under " + std::to_string(minimumRate) + " bytes/s for " +
                   std::to_string(std::lround(minimumRateSeconds)) + " s, after " + received + " from " + url;
        return "Transfer timed out after " + FormatSeconds(timeoutSeconds) + " s with " + received +
               " from " + url;
    default:
        return detail + " (" + url + ")";
    }
}

void WebRequest::PollAll()
{
    WebRequestPump::Instance().Poll();
}

// Sleeps until curl sees activity or the time is up, without finishing anything; PollAll() does
// that.
void WebRequest::Wait(int milliseconds)
{
    auto& pump = WebRequestPump::Instance();
    // Read files are ready for the next poll, so there is no reason to sleep. A request in flight
    // also guarantees that the multi handle used below exists.
    if (!pump.answered.empty() || pump.inFlight.empty())
        return;
    Net::Curl().MultiPoll(pump.multi, nullptr, 0, std::max(milliseconds, 0), nullptr);
}

// A snapshot of the requests sent and not yet finished, web transfers first in no fixed order,
// then local files. Being copies of the pointers, the entries stay valid if the pump changes while
// the caller walks them.
std::vector<std::shared_ptr<WebRequest>> WebRequest::Running()
{
    std::vector<std::shared_ptr<WebRequest>> running;
    auto& pump = WebRequestPump::Instance();
    for (auto& [easy, request] : pump.inFlight)
        running.push_back(request);
    running.insert(running.end(), pump.answered.begin(), pump.answered.end());
    return running;
}

} // namespace Engine
