/*
 * Turns a request record into HTTP data by wrapping encoders round one another. Each combinator
 * checks its arguments at once and returns, through Create, a new encoder whose lambda holds the
 * inner one by shared pointer, so encoding starts at the innermost layer and works outwards.
 * JsonEncoder can stand at the centre of such a chain. AddWireLayers puts the layers on in a fixed
 * order, which the receiving side has to undo in reverse.
 */
#pragma once
// Request encoders: a record in, an IHttpData out. The combinators stack
// transformations on an encoder; nothing runs until Encode is called.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/json/JsonUtility.h"
#include "qn/network/HttpData.h"

namespace QN::Network
{

template <class T> class IRequestEncoder
{
public:
    virtual ~IRequestEncoder() = default;
    virtual HttpDataPtr Encode(T& request) = 0;
};

template <class T> using RequestEncoderPtr = std::shared_ptr<IRequestEncoder<T>>;

// An encoder from one function.
template <class T> class AnonymousRequestEncoder : public IRequestEncoder<T>
{
public:
    using EncodeFn = std::function<HttpDataPtr(T&)>;
    // An empty function is accepted here and would raise std::bad_function_call on Encode;
    // RequestEncoder::Create refuses it beforehand.
    explicit AnonymousRequestEncoder(EncodeFn encode)
        : encode(std::move(encode))
    {
    }
    HttpDataPtr Encode(T& request) override { return encode(request); }

private:
    EncodeFn encode;
};

// The base encoder: compact JSON of the record, UTF-8, with the header
// "Content-Type: application/json".
template <Engine::Visitable T> class JsonEncoder : public IRequestEncoder<T>
{
public:
    HttpDataPtr Encode(T& request) override
    {
        std::string json = Engine::JsonUtility::ToJson(request);
        auto headers = std::make_shared<HeaderMap>();
        headers->Add("Content-Type", "application/json");
        // std::move is only a cast and make_shared evaluates its arguments before it constructs
        // anything, so ToBytes still sees the whole text whatever the order of evaluation.
        return std::make_shared<SimpleHttpData>(ToBytes(json), std::move(headers), std::move(json));
    }
};

class RequestEncoder
{
public:
    using DataConverter = std::function<HttpDataPtr(HttpDataPtr)>;

    // T appears only inside a nested type name and cannot be deduced from the argument, so callers
    // have to write Create<T>.
    template <class T>
    static RequestEncoderPtr<T> Create(typename AnonymousRequestEncoder<T>::EncodeFn encode)
    {
        Require(encode, "encode");
        return std::make_shared<AnonymousRequestEncoder<T>>(std::move(encode));
    }

    template <class T>
    static RequestEncoderPtr<T> AddHeader(RequestEncoderPtr<T> encoder, std::string key, std::string value)
    {
        Require(encoder, "encoder");
        RequireText(key, "key");
        // The lambda is not mutable, so the captured key and value stay unchanged and every Encode
        // passes the same ones. An empty value is allowed; an empty key was refused above.
        return Create<T>([encoder, key = std::move(key), value = std::move(value)](T& req)
                         { return HttpData::AddHeader(encoder->Encode(req), key, value); });
    }

    template <class T>
    static RequestEncoderPtr<T> SelectAndAddHeader(RequestEncoderPtr<T> encoder, BodyConverter converter,
                                                   std::string key, std::string value)
    {
        Require(encoder, "encoder");
        Require(converter, "converter");
        RequireText(key, "key");
        return Create<T>(
            [encoder, converter = std::move(converter), key = std::move(key),
             value = std::move(value)](T& req)
            { return HttpData::SelectAndAddHeader(encoder->Encode(req), converter, key, value); });
    }

    template <class T>
    static RequestEncoderPtr<T> Select(RequestEncoderPtr<T> encoder, BodyConverter converter)
    {
        Require(encoder, "encoder");
        Require(converter, "converter");
        return Create<T>([encoder, converter = std::move(converter)](T& req)
                         { return HttpData::Select(encoder->Encode(req), converter); });
    }

    // Here the converter gets the whole HttpDataPtr, headers included, where the overload above
    // takes a converter of the body alone. It is called directly during Encode.
    template <class T>
    static RequestEncoderPtr<T> Select(RequestEncoderPtr<T> encoder, DataConverter converter)
    {
        Require(encoder, "encoder");
        Require(converter, "converter");
        return Create<T>([encoder, converter = std::move(converter)](T& req)
                         { return converter(encoder->Encode(req)); });
    }

    template <class T> static RequestEncoderPtr<T> Share(RequestEncoderPtr<T> encoder)
    {
        Require(encoder, "encoder");
        return Create<T>([encoder](T& req) { return HttpData::Share(encoder->Encode(req)); });
    }

    template <class T>
    static RequestEncoderPtr<T> AddHash(RequestEncoderPtr<T> encoder, std::string sharedKey)
    {
        Require(encoder, "encoder");
        return Create<T>([encoder, sharedKey = std::move(sharedKey)](T& req)
                         { return HttpData::AddHash(encoder->Encode(req), sharedKey); });
    }

    template <class T> static RequestEncoderPtr<T> AddContentLength(RequestEncoderPtr<T> encoder)
    {
        Require(encoder, "encoder");
        return Create<T>([encoder](T& req) { return HttpData::AddContentLength(encoder->Encode(req)); });
    }

    // The layers of every request over a JSON encoder: encryption, gzip with
    // "Accept-Encoding: gzip", Share, the "hash" signature, Share.
    template <class T>
    static RequestEncoderPtr<T> AddWireLayers(RequestEncoderPtr<T> json, const std::string& sharedKey)
    {
        // Encryption comes before gzip, so the compressor gets Base64 text. That spends 8 bits on
        // each 6 bits of content and can be shrunk, whereas raw ciphertext hardly compresses.
        RequestEncoderPtr<T> encoder = Select<T>(std::move(json), CreateEncryptor(sharedKey));
        encoder = SelectAndAddHeader<T>(encoder, &CompressByGZip, "Accept-Encoding", "gzip");
        // Encryption draws a fresh IV on each run, so two runs over the same record give different
        // bytes. Sharing has to come before AddHash, because the signature must belong to the very
        // bytes that are sent.
        encoder = Share<T>(encoder);
        // The signature is put on last and covers the compressed bytes, so the receiver can check
        // it before it unpacks anything.
        encoder = AddHash<T>(encoder, sharedKey);
        return Share<T>(encoder);
    }

    // bytes -> UTF-8 of Base64(IV ‖ AES-256-CBC(bytes)) under the first 32
    // characters of the shared key, with a fresh IV per call. Throws
    // NetworkException(FailedEncrypt).
    static BodyConverter CreateEncryptor(std::string sharedKey);
    // One gzip member. Throws NetworkException(FailedCompress).
    static Bytes CompressByGZip(const Bytes& bytes);

private:
    // Works for shared pointers and std::function alike, as both test false when empty. The check
    // runs while the chain is being built, so a missing part shows up there and not at the first
    // Encode.
    template <class P> static void Require(const P& value, const char* name)
    {
        if (!value)
            throw std::invalid_argument(std::string("Value cannot be null. Parameter name: ") + name);
    }
    static void RequireText(const std::string& value, const char* name)
    {
        if (value.empty())
            throw std::invalid_argument(std::string("Value cannot be null. Parameter name: ") + name);
    }
};

} // namespace QN::Network
