#pragma once
// The manifest file's byte layer: gzip in and out, and the little-endian field
// reader and writer. Every read checks the bytes left, so damaged input fails
// with a message and never reads past the end.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/Hash128.h"

namespace QN::AssetBundle::ManifestCodec
{

// Decompressed content of a gzip stream; throws ManifestFormatError. Output is
// capped so that a small file cannot expand without bound.
std::vector<std::uint8_t> Gunzip(std::span<const std::uint8_t> data);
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
