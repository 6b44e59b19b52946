#pragma once
// Response decoders: an IHttpData in, decoded data out; and the steps that
// undo the request layers (signature check, gunzip, decryption).
#include <functional>
#include <memory>
#include <string>

#include "qn/network/DecodedData.h"
#include "qn/network/HttpData.h"
#include "qn/network/WirePrimitives.h"

namespace QN::Network
{

class IResponseDecoder
{
public:
    virtual ~IResponseDecoder() = default;
    virtual DecodedDataPtr Decode(HttpDataPtr resData) = 0;
};

using ResponseDecoderPtr = std::shared_ptr<IResponseDecoder>;
using DataConverter = std::function<HttpDataPtr(HttpDataPtr)>;

class AnonymousResponseDecoder : public IResponseDecoder
{
public:
    using DecoderFn = std::function<std::any(HttpDataPtr, const RecordType&)>;
    using ToStringFn = std::function<std::string(HttpDataPtr)>;

    AnonymousResponseDecoder(DecoderFn decoder, ToStringFn toString);
    DecodedDataPtr Decode(HttpDataPtr resData) override;

private:
    DecoderFn decoder;
    ToStringFn toString;
};

class ComposeRightResponseDecoder : public IResponseDecoder
{
public:
    ComposeRightResponseDecoder(DataConverter convertor, ResponseDecoderPtr src);
    DecodedDataPtr Decode(HttpDataPtr resData) override { return src->Decode(convertor(std::move(resData))); }

private:
    DataConverter convertor;
    ResponseDecoderPtr src;
};

class ComposeRightBodyResponseDecoder : public IResponseDecoder
{
public:
    ComposeRightBodyResponseDecoder(BodyConverter convertor, ResponseDecoderPtr src);
    DecodedDataPtr Decode(HttpDataPtr resData) override;

private:
    BodyConverter convertor;
    ResponseDecoderPtr src;
};

// Reads the body as UTF-8 JSON now; Get<T>() parses it anew into a T on every
// call and raises NetworkException(FailedParse) when it is not of T's shape.
class JsonDecoder : public IResponseDecoder
{
public:
    DecodedDataPtr Decode(HttpDataPtr resData) override;
};

class ResponseDecorder
{
public:
    static ResponseDecoderPtr Create(AnonymousResponseDecoder::DecoderFn decoder,
                                     AnonymousResponseDecoder::ToStringFn toString);
    static ResponseDecoderPtr ComposeRight(ResponseDecoderPtr src, DataConverter convertor);
    static ResponseDecoderPtr ComposeRightBody(ResponseDecoderPtr src, BodyConverter convertor);
    static ResponseDecoderPtr AddCheckingHashSHA256(ResponseDecoderPtr src, std::string sharedKey);
    static ResponseDecoderPtr Do(ResponseDecoderPtr src, std::function<void(HttpDataPtr)> action);

    // Verifies "QNFHASH" against HMAC-SHA256 of the body under the whole
    // shared key, exactly and in constant time. Throws
    // NetworkException(InvalidResponseHash); in debug mode a mismatch is
    // written to the basic log first.
    static HttpDataPtr CheckHashSHA256(HttpDataPtr data, const std::string& sharedKey);
    // Throws NetworkException(FailedDecompress), also past `maxSize` bytes.
    static Bytes DecompressedByGZip(const Bytes& bytes,
                                    std::size_t maxSize = Wire::DefaultMaxDecompressedSize);
    // Throws NetworkException(FailedDecrypt).
    static Bytes Decrypt(const Bytes& bytes, const std::string& sharedKey);

    // The layers of every response: the signature is checked now; gunzip and
    // decryption run when the body is read.
    static HttpDataPtr OpenWireLayers(HttpDataPtr data, const std::string& sharedKey,
                                      std::size_t maxDecompressedSize = Wire::DefaultMaxDecompressedSize);
};

} // namespace QN::Network
