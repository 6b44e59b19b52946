/*
 * Builds HTTP messages as a stack of wrappers, each holding the data below it and asking it for
 * body and headers when read. Header additions change the one map object at the bottom of the
 * stack, so how often and in what order a stack is read matters. Share caches the first read,
 * while AddHash and AddContentLength read the body as soon as they are applied.
 */
#include "qn/network/HttpData.h"

#include <stdexcept>

#include "qn/network/NetworkException.h"
#include "qn/network/WirePrimitives.h"

namespace QN::Network
{

namespace
{
template <class T> void Require(const T& value, const char* name)
{
    if (!value)
        throw std::invalid_argument(std::string("Value cannot be null. Parameter name: ") + name);
}

// Reads the wrapped data's body and headers once and keeps them.
class SharedHttpData : public IHttpData
{
public:
    explicit SharedHttpData(HttpDataPtr src)
        : src(std::move(src))
    {
    }

    Bytes GetBody() override
    {
        // The optional tells "not read yet" from an empty body, which is cached like any other.
        if (!body)
            body = src->GetBody();
        return *body;
    }
    std::shared_ptr<HeaderMap> GetHeaders() override
    {
        // A separate flag is needed because a null header map is a valid result and must be
        // remembered too.
        if (!headersRead)
        {
            headers = src->GetHeaders();
            headersRead = true;
        }
        return headers;
    }
    std::string ToString() override { return src->ToString(); }

private:
    HttpDataPtr src;
    std::optional<Bytes> body;
    std::shared_ptr<HeaderMap> headers;
    bool headersRead = false;
};
} // namespace

SimpleHttpData::SimpleHttpData(std::optional<Bytes> body, std::shared_ptr<HeaderMap> header,
                               std::optional<std::string> json)
    : json(std::move(json))
{
    // Checked before the optional is dereferenced below.
    Require(body.has_value(), "body");
    Require(header, "header");
    this->body = std::move(*body);
    this->header = std::move(header);
}

AnonymousHttpData::AnonymousHttpData(GetBodyFn getBody, GetHeadersFn getHeaders, ToJsonFn toJson)
    : getBody(std::move(getBody))
    , getHeaders(std::move(getHeaders))
    , toJson(std::move(toJson))
{
    // Checks the members, since the parameters of the same names have already been moved from.
    Require(this->getBody, "getBody");
    Require(this->getHeaders, "getHeaders");
}

HttpDataPtr HttpData::Create(AnonymousHttpData::GetBodyFn getData, AnonymousHttpData::GetHeadersFn getHeaders,
                             AnonymousHttpData::ToJsonFn toString)
{
    return std::make_shared<AnonymousHttpData>(std::move(getData), std::move(getHeaders),
                                               std::move(toString));
}

HttpDataPtr HttpData::AddHeader(HttpDataPtr data, std::string key, std::string value)
{
    Require(data, "data");
    return Create([data] { return data->GetBody(); },
                  [data, key = std::move(key), value = std::move(value)]
                  {
                      auto headers = data->GetHeaders();
                      Require(headers, "header");
                      // Runs at each read and changes the wrapped data's own map. Reading the
                      // headers twice over the same map makes Add throw for the duplicate key, so
                      // a stack that is read repeatedly needs Share on top.
                      headers->Add(key, value);
                      return headers;
                  },
                  [data] { return data->ToString(); });
}

HttpDataPtr HttpData::SelectAndAddHeader(HttpDataPtr data, BodyConverter converter, std::string key,
                                         std::string value)
{
    Require(data, "data");
    Require(converter, "converter");
    return AddHeader(Select(std::move(data), std::move(converter)), std::move(key), std::move(value));
}

HttpDataPtr HttpData::Select(HttpDataPtr data, BodyConverter converter)
{
    Require(data, "data");
    Require(converter, "converter");
    // The converter runs again at each body read; headers and text pass through unchanged, so the
    // text still shows the unconverted message.
    return Create([data, converter = std::move(converter)] { return converter(data->GetBody()); },
                  [data] { return data->GetHeaders(); }, [data] { return data->ToString(); });
}

HttpDataPtr HttpData::Share(HttpDataPtr data)
{
    Require(data, "data");
    return std::make_shared<SharedHttpData>(std::move(data));
}

HttpDataPtr HttpData::AddHash(HttpDataPtr data, const std::string& sharedKey)
{
    Require(data, "data");
    // The signature covers the body as it stands now and no headers. A Select applied afterwards
    // would change the body but not the hash.
    const Bytes body = data->GetBody();
    std::string signature;
    try
    {
        signature = Wire::HmacSha256Hex(sharedKey, body);
    }
    catch (const std::exception& e)
    {
        // Reports a signing failure as CreateHash, keeping the original message as the detail.
        throw NetworkException::WithDetail(ClientErrorType::CreateHash, e.what());
    }
    return AddHeader(std::move(data), "hash", std::move(signature));
}

HttpDataPtr HttpData::AddContentLength(HttpDataPtr data)
{
    Require(data, "data");
    // Read before data is moved into AddHeader. Converters that change the size belong below this
    // wrapper: a body of 300 bytes here gives "300", whatever a later Select makes of it.
    const std::size_t length = data->GetBody().size();
    return AddHeader(std::move(data), "Content-Length", std::to_string(length));
}

HttpDataPtr HttpData::FromWWW(ReceivedResponse response)
{
    auto headers = response.Headers ? std::make_shared<HeaderMap>(std::move(*response.Headers)) : nullptr;
    auto body = std::make_shared<Bytes>(std::move(response.Body));
    // The lambdas share one stored body and one map: a body read returns a copy, while headers
    // added later stay in the map. With no text function, ToString gives the fallback text of
    // AnonymousHttpData.
    return Create([body] { return *body; }, [headers] { return headers; }, nullptr);
}

} // namespace QN::Network
