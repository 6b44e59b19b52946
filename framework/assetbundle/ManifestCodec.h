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
std::vector<std::uint8_t> Gzip(std::span<const std::uint8_t> data);

class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : bytes(bytes)
    {
    }
    std::size_t Remaining() const { return bytes.size() - at; }
    std::int32_t Int32(const char* what);
    std::int64_t Int64(const char* what);
    bool Bool(const char* what);
    std::string_view String(const char* what);
    bool AtEnd() const { return at == bytes.size(); }

private:
    void Need(std::size_t count, const char* what) const;
    std::uint64_t Int64Part(const char* what, std::size_t size);
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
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
