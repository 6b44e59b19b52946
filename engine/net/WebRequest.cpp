// The request itself: its address, headers, limits and outcome. The transfer
// runs in CurlTransport.cpp on the desktop and FetchTransport.cpp in the browser.
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

#include "engine/core/CompletionCallback.h"
#include "engine/net/HeaderName.h"

namespace Engine
{

WebRequest::WebRequest(std::string url, Method method, Bytes body, std::string contentType)
    : url(std::move(url))
    , method(method)
    , requestBody(std::move(body))
    , contentType(std::move(contentType))
{
}

// Transfer is incomplete here, which shared_ptr allows: it took its deleter where the transport
// created the object.
WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url)
{
    // The constructor is private, so std::make_shared cannot reach it and new is used.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Method::Get, {}, {}));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, Bytes body, std::string contentType)
{
    return std::shared_ptr<WebRequest>(
        new WebRequest(std::move(url), Method::Post, std::move(body), std::move(contentType)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string_view body, std::string contentType)
{
    return Post(std::move(url), ToBytes(body), std::move(contentType));
}

std::shared_ptr<WebRequest>
WebRequest::PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // Works byte by byte and writes a space as "+", as form encoding does: "a b&" becomes
    // "a+b%26", where 0x26 splits into the digits 2 and 6.
    auto encode = [](std::string& out, std::string_view text)
    {
        for (const unsigned char c : text)
        {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
                out += static_cast<char>(c);
            else if (c == ' ')
                out += '+';
            else
            {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
        }
    };
    std::string body;
    for (const auto& [name, value] : fields)
    {
        // Any earlier field has left at least its "=", so a non-empty body reliably means a
        // separator is due, even after an empty name and value.
        if (!body.empty())
            body += '&';
        encode(body, name);
        body += '=';
        encode(body, value);
    }
    return Post(std::move(url), ToBytes(body), "application/x-www-form-urlencoded");
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, Bytes body, std::string contentType)
{
    return std::shared_ptr<WebRequest>(
        new WebRequest(std::move(url), Method::Put, std::move(body), std::move(contentType)));
}

void WebRequest::SetRequestHeader(std::string name, std::string value)
{
    if (state != State::Created)
        throw std::logic_error("request headers must be set before the request is sent: " + url);
    // A colon would end the name early and a line break would end the header; the browser
    // transport also separates names and values by line breaks.
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("invalid request header '" + name + "' for " + url);
    for (auto& [existing, existingValue] : requestHeaders)
        if (EqualsIgnoreCase(existing, name))
        {
            // Only the value changes; the header keeps its place and the spelling of its first
            // name.
            existingValue = std::move(value);
            return;
        }
    requestHeaders.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetCredentialHeader(std::string name, std::string value)
{
    SetRequestHeader(std::move(name), std::move(value));
    // Set only after the header was accepted, since SetRequestHeader may throw. Nothing clears it,
    // even if the header is replaced later.
    carriesCredential = true;
}

void WebRequest::SetTimeout(float seconds)
{
    // Negative values and NaN fail the comparison and become 0, meaning no limit.
    timeoutSeconds = seconds > 0.f ? seconds : 0.f;
}

void WebRequest::SetMinimumRate(std::size_t bytesPerSecond, float seconds)
{
    minimumRate = bytesPerSecond;
    minimumRateSeconds = seconds > 0.f ? seconds : 10.f;
}

void WebRequest::OnCompleted(std::function<void(WebRequest&)> callback)
{
    completed = std::move(callback);
    // The transfer has already ended, so nothing else would run a callback set now.
    if (state == State::Done)
        RunCompleted();
}

void WebRequest::Settle()
{
    // On success the expected size is raised to at least what arrived, which also covers a length
    // that was never announced.
    if (error.empty())
        expectedBytes = std::max<std::uint64_t>(expectedBytes, downloadedBytes);
    requestBody.clear();
    // Clearing alone would keep the capacity, and a finished request may be held for long.
    requestBody.shrink_to_fit();
    // The state changes before the callback, so the callback sees IsDone() and an Abort from
    // inside it does nothing.
    state = State::Done;
    RunCompleted();
}

void WebRequest::RunCompleted()
{
    if (completed)
        RunCompletionCallback(completed, *this, "WebRequest " + url);
}

float WebRequest::DownloadProgress() const
{
    // Covers a successful empty body too, where the expected size is 0 and the division below
    // could not be done.
    if (state == State::Done && error.empty())
        return 1.f;
    if (expectedBytes == 0)
        return 0.f;
    // With 50 of 200 bytes this gives 0.25. The clamp matters when more arrives than was
    // announced, as with a compressed body: 300 of 200 gives 1, not 1.5.
    return std::clamp(
        static_cast<float>(static_cast<double>(downloadedBytes) / static_cast<double>(expectedBytes)), 0.f,
        1.f);
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const
{
    // The map orders its keys with regard to case, so its own find would miss other spellings;
    // every entry is compared instead.
    for (const auto& [key, value] : responseHeaders)
        if (EqualsIgnoreCase(key, name))
            return value;
    return std::nullopt;
}

std::string WebRequest::FileUrl(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path)
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            url += static_cast<char>(c);
        else
        {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0xF];
        }
    }
    return url;
}

void WebRequest::AbortAll()
{
    // Abort takes the request out of the transport's set, so the loop walks the separate list that
    // Running returns.
    for (auto& request : Running())
        request->Abort();
}

std::size_t WebRequest::InFlightCount()
{
    return Running().size();
}

} // namespace Engine
