/*
 * Opens a response and turns its body into typed values. Composed decoders convert the data first
 * and then pass it to their src, down to a decoder such as JsonDecoder that produces the decoded
 * data. The steps that undo the wire layers are static functions that report failures as
 * NetworkException, each with its own client error type. Their order is signature, gunzip,
 * decryption, as in OpenWireLayers, because the signature is computed over the compressed bytes.
 */
#include "qn/network/ResponseDecoder.h"

#include <stdexcept>

#include "qn/log/QNDebug.h"
#include "qn/network/NetworkException.h"
#include "qn/network/NetworkResponseKeys.h"
#include "qn/network/WireCipher.h"

namespace QN::Network
{

namespace
{
template <class P> void Require(const P& value, const char* name)
{
    if (!value)
        throw std::invalid_argument(std::string("Value cannot be null. Parameter name: ") + name);
}
} // namespace

AnonymousDecodedData::AnonymousDecodedData(Getter getter, ToStringFn toString)
    : getter(std::move(getter))
    , toString(std::move(toString))
{
    // The parameter has the same name as the member and has already been moved from, so the check
    // must go through this->; the bare name would test the emptied parameter. The constructors
    // below do the same.
    Require(this->getter, "getter");
}

DecodedDataPtr DecodedData::Create(AnonymousDecodedData::Getter getter,
                                   AnonymousDecodedData::ToStringFn toString)
{
    return std::make_shared<AnonymousDecodedData>(std::move(getter), std::move(toString));
}

AnonymousResponseDecoder::AnonymousResponseDecoder(DecoderFn decoder, ToStringFn toString)
    : decoder(std::move(decoder))
    , toString(std::move(toString))
{
    Require(this->decoder, "decoder");
}

// Does not run the decoder yet: fn is called when the getter of the returned data is, with the
// type asked for then.
DecodedDataPtr AnonymousResponseDecoder::Decode(HttpDataPtr resData)
{
    // Local copies let the lambdas capture the functions and not this, so the decoded data stays
    // usable after the decoder is destroyed.
    auto fn = decoder;
    auto text = toString;
    return DecodedData::Create(
        [fn, resData](const RecordType& type) { return fn(resData, type); },
        text ? AnonymousDecodedData::ToStringFn([text, resData] { return text(resData); })
             : AnonymousDecodedData::ToStringFn());
}

ComposeRightResponseDecoder::ComposeRightResponseDecoder(DataConverter convertor, ResponseDecoderPtr src)
    : convertor(std::move(convertor))
    , src(std::move(src))
{
    Require(this->convertor, "convertor");
    Require(this->src, "src");
}

ComposeRightBodyResponseDecoder::ComposeRightBodyResponseDecoder(BodyConverter convertor,
                                                                 ResponseDecoderPtr src)
    : convertor(std::move(convertor))
    , src(std::move(src))
{
    Require(this->convertor, "convertor");
    Require(this->src, "src");
}

DecodedDataPtr ComposeRightBodyResponseDecoder::Decode(HttpDataPtr resData)
{
    return src->Decode(HttpData::Select(std::move(resData), convertor));
}

// The body is read here, so a failure in a layer that runs on reading, such as gunzip or
// decryption, surfaces from Decode, while a JSON mismatch surfaces only from the getter.
DecodedDataPtr JsonDecoder::Decode(HttpDataPtr resData)
{
    Require(resData, "resData");
    // The text is held by shared pointer so that both lambdas, and any copies of them, use one
    // string that lives as long as they do.
    auto json = std::make_shared<std::string>(ToText(resData->GetBody()));
    return DecodedData::Create(
        [json](const RecordType& type) -> std::any
        {
            try
            {
                return type.ReadJson(*json);
            }
            catch (const std::exception& e)
            {
                throw NetworkException::WithDetail(ClientErrorType::FailedParse,
                                                   std::string("response JSON could not be read: ") +
                                                       e.what());
            }
        },
        [json] { return *json; });
}

ResponseDecoderPtr ResponseDecorder::Create(AnonymousResponseDecoder::DecoderFn decoder,
                                            AnonymousResponseDecoder::ToStringFn toString)
{
    return std::make_shared<AnonymousResponseDecoder>(std::move(decoder), std::move(toString));
}

// The converter added last runs first: ComposeRight(ComposeRight(src, a), b) applies b, then a,
// then src. A null src or an empty converter is refused by the constructor, which takes the two in
// the opposite order.
ResponseDecoderPtr ResponseDecorder::ComposeRight(ResponseDecoderPtr src, DataConverter convertor)
{
    return std::make_shared<ComposeRightResponseDecoder>(std::move(convertor), std::move(src));
}

ResponseDecoderPtr ResponseDecorder::ComposeRightBody(ResponseDecoderPtr src, BodyConverter convertor)
{
    return std::make_shared<ComposeRightBodyResponseDecoder>(std::move(convertor), std::move(src));
}

ResponseDecoderPtr ResponseDecorder::AddCheckingHashSHA256(ResponseDecoderPtr src, std::string sharedKey)
{
    return ComposeRight(std::move(src), [sharedKey = std::move(sharedKey)](HttpDataPtr d)
                        { return CheckHashSHA256(std::move(d), sharedKey); });
}

ResponseDecoderPtr ResponseDecorder::Do(ResponseDecoderPtr src, std::function<void(HttpDataPtr)> action)
{
    // Must be checked here: the lambda below is never empty, so the constructor's own check could
    // not notice a missing action.
    Require(action, "action");
    return ComposeRight(std::move(src),
                        [action = std::move(action)](HttpDataPtr d)
                        {
                            // The action gets its own copy of the pointer and the same data goes
                            // on to src; an exception from the action ends the decoding.
                            action(d);
                            return d;
                        });
}

// Hands back the same data when the signature matches and throws in every other case. The body is
// hashed exactly as GetBody returns it, so this has to come before any layer is removed.
HttpDataPtr ResponseDecorder::CheckHashSHA256(HttpDataPtr data, const std::string& sharedKey)
{
    Require(data, "data");
    auto headers = data->GetHeaders();
    const Bytes body = data->GetBody();
    // Data without a header map is treated like data without the signature header.
    const std::optional<std::string> received =
        headers ? headers->Find(NetworkResponseKeys::HashKey) : std::nullopt;
    if (!received)
        throw NetworkException::WithDetail(ClientErrorType::InvalidResponseHash,
                                           "response has no " + std::string(NetworkResponseKeys::HashKey) +
                                               " header");
    std::string mac;
    try
    {
        mac = Wire::HmacSha256Hex(sharedKey, body);
    }
    catch (const std::exception& e)
    {
        throw NetworkException::WithDetail(ClientErrorType::InvalidResponseHash,
                                           std::string("response signature could not be computed: ") +
                                               e.what());
    }
    // HmacSha256Hex writes lower-case digits and the comparison is exact, so a signature sent in
    // upper case does not match.
    if (Wire::ConstantTimeEquals(*received, mac))
        return data;
    if (QNDebug::IsActiveLog())
        QNDebug::LogError("Conflicted Hash: [Server] != [Client]\n" + *received + "!=" + mac);
    throw NetworkException::WithDetail(ClientErrorType::InvalidResponseHash,
                                       "response signature does not match");
}

Bytes ResponseDecorder::DecompressedByGZip(const Bytes& bytes, std::size_t maxSize)
{
    try
    {
        return Wire::GzipDecompress(bytes, maxSize);
    }
    catch (const std::exception& e)
    {
        throw NetworkException::WithDetail(ClientErrorType::FailedDecompress,
                                           std::string("response body could not be decompressed: ") +
                                               e.what());
    }
}

Bytes ResponseDecorder::Decrypt(const Bytes& bytes, const std::string& sharedKey)
{
    try
    {
        // The body is Base64 text at this stage; the view reads the bytes in place without copying
        // them.
        return Wire::DecryptBody(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 sharedKey);
    }
    catch (const std::exception& e)
    {
        throw NetworkException::WithDetail(ClientErrorType::FailedDecrypt,
                                           std::string("response body could not be decrypted: ") + e.what());
    }
}

HttpDataPtr ResponseDecorder::OpenWireLayers(HttpDataPtr data, const std::string& sharedKey,
                                             std::size_t maxDecompressedSize)
{
    HttpDataPtr checked = CheckHashSHA256(std::move(data), sharedKey);
    // The conversions run later, when the body is read, so the size limit and the key are captured
    // by value; a captured reference to sharedKey could be dangling by then.
    HttpDataPtr inflated = HttpData::Select(checked, [maxDecompressedSize](const Bytes& bytes)
                                            { return DecompressedByGZip(bytes, maxDecompressedSize); });
    return HttpData::Select(inflated, [sharedKey](const Bytes& bytes) { return Decrypt(bytes, sharedKey); });
}

} // namespace QN::Network
