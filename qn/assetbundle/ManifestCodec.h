#pragma once
// The manifest file's byte layer: gzip in and out, and the little-endian field
// reader and writer. Every read checks the bytes left, so damaged input fails
// with a message and never reads past the end.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/Hash128.h"

struct z_stream_s;

namespace QN::AssetBundle::ManifestCodec
{

// Limits of the format that bound what a file may decompress to.
constexpr std::size_t MaxNameBytes = 4096;
constexpr std::size_t MaxContentBytes = 128u * 1024u * 1024u;

// The most content a manifest of `count` entries can hold: every name at its
// longest and every entry depending on every other; never above MaxContentBytes.
std::size_t ContentBound(std::int32_t count);

// Decompressed bytes, in a buffer that is never zero-filled.
class Content
{
public:
    std::span<const std::uint8_t> Bytes() const { return {data.get(), size}; }
    // Bytes the buffer holds room for; at most twice what the stream produced.
    std::size_t Capacity() const { return capacity; }

private:
    friend Content Gunzip(std::span<const std::uint8_t> data);
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

// Decompressed content of a gzip stream; throws ManifestFormatError. The
// buffer grows only as the stream produces content, up to ContentBound of
// the entry count the first four bytes give: the size the gzip trailer
// claims is only a hint, trusted up to a small multiple of the file's size.
Content Gunzip(std::span<const std::uint8_t> data);

// The content of a gzip stream piece by piece, so that a reader can work in a
// small buffer that stays in the cache. The same bounds and errors as Gunzip:
// never more than ContentBound of the leading entry count.
class Inflater
{
public:
    explicit Inflater(std::span<const std::uint8_t> data);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Writes up to `room` (> 0) bytes of content at `out` and answers how
    // many; 0 only once the stream has ended. Throws ManifestFormatError, and
    // again on every later call.
    std::size_t Read(std::uint8_t* out, std::size_t room);
    // Reads and drops the rest of the stream, with every check.
    void Drain();
    bool Ended() const { return ended; }
    // The content size the gzip trailer claims (the last four bytes of the data).
    std::size_t ClaimedSize() const { return claimed; }
    // The stream has ended, used every byte of the data and produced the
    // claimed size: decisions made on ClaimedSize were made on the true size.
    bool ClaimWasExact() const;

private:
    [[noreturn]] void Fail(std::string message);
    void NoteProduced(const std::uint8_t* out, std::size_t count);
    std::unique_ptr<z_stream_s> stream;
    std::size_t claimed = 0;
    std::size_t limit;
    std::uint8_t head[4] = {};
    std::size_t total = 0;
    bool ended = false;
    std::string failure;
};
std::vector<std::uint8_t> Gzip(std::span<const std::uint8_t> data);

// Fields of the content, in order. Reads either content held whole or a
// stream through a small window; a String's text is valid until the next read.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : data(bytes.data())
        , size(bytes.size())
        , total(bytes.size())
    {
    }
    // The content of `source`, taken to be `total` bytes long.
    Reader(Inflater& source, std::size_t total);
    // Bytes left of the (stated) content.
    std::size_t Remaining() const { return Position() < total ? total - Position() : 0; }
    std::int32_t Int32(const char* what)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Int64Part(what, 4)));
    }
    std::int64_t Int64(const char* what) { return static_cast<std::int64_t>(Int64Part(what, 8)); }
    bool Bool(const char* what)
    {
        Need(1, what);
        return data[at++] != 0;
    }
    std::string_view String(const char* what);

private:
    std::size_t Position() const { return base + at; }
    void Need(std::size_t count, const char* what)
    {
        if (size - at < count)
            Fill(count, what);
    }
    // Brings `count` bytes into the window or throws.
    void Fill(std::size_t count, const char* what);
    // Inline, so that the compiler turns the bytes into one load.
    std::uint64_t Int64Part(const char* what, std::size_t count)
    {
        Need(count, what);
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value |= static_cast<std::uint64_t>(data[at + i]) << (8 * i);
        at += count;
        return value;
    }
    const std::uint8_t* data;
    std::size_t at = 0;
    std::size_t size;     // bytes in the window
    std::size_t base = 0; // content position of the window's first byte
    std::size_t total;
    Inflater* source = nullptr;
    std::unique_ptr<std::uint8_t[]> window;
    std::size_t capacity = 0;
};

class Writer
{
public:
    void Int32(std::int32_t value);
    void Int64(std::int64_t value);
    void Bool(bool value) { out.push_back(value ? 1 : 0); }
    void String(std::string_view text);
    const std::vector<std::uint8_t>& Bytes() const { return out; }

private:
    std::vector<std::uint8_t> out;
};

} // namespace QN::AssetBundle::ManifestCodec
