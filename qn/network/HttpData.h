#pragma once
// The body and headers of one HTTP message, and the combinators that stack
// transformations on them. Nothing is computed when a combinator is applied,
// except where noted (AddHash, AddContentLength); bodies and headers are
// produced when read.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qn/network/Bytes.h"
#include "qn/network/HeaderMap.h"

namespace QN::Network
{

class IHttpData
{
public:
    virtual ~IHttpData() = default;
    virtual Bytes GetBody() = 0;
    // The map object of this message. Combinators that add a header add it to
    // the object the wrapped data returns and return that same object.
    virtual std::shared_ptr<HeaderMap> GetHeaders() = 0;
    // A readable text of the message; for requests the plaintext JSON.
    virtual std::string ToString() = 0;
};

using HttpDataPtr = std::shared_ptr<IHttpData>;
using BodyConverter = std::function<Bytes(const Bytes&)>;

// Data with fixed contents.
class SimpleHttpData : public IHttpData
{
public:
    // Throws std::invalid_argument naming "body" or "header" when missing.
    SimpleHttpData(std::optional<Bytes> body, std::shared_ptr<HeaderMap> header,
                   std::optional<std::string> json);

    Bytes GetBody() override { return body; }
    std::shared_ptr<HeaderMap> GetHeaders() override { return header; }
    std::string ToString() override { return json ? *json : "[SimpleRequestData]"; }

private:
    Bytes body;
    std::shared_ptr<HeaderMap> header;
    std::optional<std::string> json;
};

// Data from three functions, each called anew on every read.
class AnonymousHttpData : public IHttpData
{
public:
    using GetBodyFn = std::function<Bytes()>;
    using GetHeadersFn = std::function<std::shared_ptr<HeaderMap>()>;
    using ToJsonFn = std::function<std::string()>;

    // Throws std::invalid_argument naming "getBody" or "getHeaders" when empty.
    AnonymousHttpData(GetBodyFn getBody, GetHeadersFn getHeaders, ToJsonFn toJson);

    Bytes GetBody() override { return getBody(); }
    std::shared_ptr<HeaderMap> GetHeaders() override { return getHeaders(); }
    std::string ToString() override { return toJson ? toJson() : "[AnonymousRequestData]"; }

private:
    GetBodyFn getBody;
    GetHeadersFn getHeaders;
    ToJsonFn toJson;
};

// A received response: its body and header map (none when the transport
// delivered no header map at all).
struct ReceivedResponse
{
    Bytes Body;
    std::optional<HeaderMap> Headers;
};

class HttpData
{
public:
    static HttpDataPtr Create(AnonymousHttpData::GetBodyFn getData,
                              AnonymousHttpData::GetHeadersFn getHeaders,
                              AnonymousHttpData::ToJsonFn toString);
    static HttpDataPtr AddHeader(HttpDataPtr data, std::string key, std::string value);
    static HttpDataPtr SelectAndAddHeader(HttpDataPtr data, BodyConverter converter, std::string key,
                                          std::string value);
    static HttpDataPtr Select(HttpDataPtr data, BodyConverter converter);
    // Reads body and headers on first use and returns them unchanged after.
    static HttpDataPtr Share(HttpDataPtr data);
    // Signs the body now: adds "hash" = HMAC-SHA256 hex of the body under the
    // whole shared key. Throws NetworkException(CreateHash) on failure.
    static HttpDataPtr AddHash(HttpDataPtr data, const std::string& sharedKey);
    // Adds "Content-Length" with the decimal length of the body, read now.
    static HttpDataPtr AddContentLength(HttpDataPtr data);
    // Body and header map of a received response, each read once and kept.
    // Without a header map the data's GetHeaders returns nullptr.
    static HttpDataPtr FromWWW(ReceivedResponse response);
};

} // namespace QN::Network
