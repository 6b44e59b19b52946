#include "framework/assetbundle/ManifestCodec.h"

#include <algorithm>

#include <zlib.h>

#include <fmt/format.h>

#include "framework/assetbundle/CustomAssetBundleManifest.h"

namespace QN::AssetBundle::ManifestCodec
{
namespace
{

constexpr int GzipWindowBits = 15 + 16;
// A manifest of a million bundles is well below this.
constexpr std::size_t MaxInflatedBytes = 512u * 1024u * 1024u;

} // namespace

std::vector<std::uint8_t> Gunzip(std::span<const std::uint8_t> data)
{
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK)
        throw ManifestFormatError("manifest: the gzip reader could not be set up");
    // The gzip trailer's last four bytes hold the content size (mod 2^32): a
    // size hint, checked against the cap, so the output is sized once.
    std::size_t hint = data.size() * 4;
    if (data.size() >= 18)
    {
        const std::size_t trailer = static_cast<std::size_t>(data[data.size() - 4]) |
                                    static_cast<std::size_t>(data[data.size() - 3]) << 8 |
                                    static_cast<std::size_t>(data[data.size() - 2]) << 16 |
                                    static_cast<std::size_t>(data[data.size() - 1]) << 24;
        // Deflate expands at most about 1032:1, so a lying trailer cannot ask for more.
        hint = std::min({trailer + 1, data.size() * 1032 + 64, MaxInflatedBytes});
    }
    std::vector<std::uint8_t> out;
    out.resize(std::max<std::size_t>(hint, 4096));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (true)
    {
        if (stream.total_out == out.size())
        {
            if (out.size() >= MaxInflatedBytes)
            {
                inflateEnd(&stream);
                throw ManifestFormatError("manifest: the decompressed content exceeds the size limit");
            }
            out.resize(std::min(out.size() * 2, MaxInflatedBytes));
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            break;
        if (status == Z_OK)
            continue;
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
        {
            inflateEnd(&stream);
            throw ManifestFormatError("manifest: the gzip stream ends early");
        }
        if (status != Z_BUF_ERROR)
        {
            const std::string reason = stream.msg ? stream.msg : "bad data";
            inflateEnd(&stream);
            throw ManifestFormatError("manifest: not a gzip stream (" + reason + ")");
        }
    }
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

std::vector<std::uint8_t> Gzip(std::span<const std::uint8_t> data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("manifest: the gzip writer could not be set up");
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("manifest: gzip compression failed");
    return out;
}

void Reader::Need(std::size_t count, const char* what) const
{
    if (Remaining() < count)
        throw ManifestFormatError(
            fmt::format("manifest: the content ends early while reading {} at byte {}", what, at));
}

std::int32_t Reader::Int32(const char* what)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Int64Part(what, 4)));
}

std::int64_t Reader::Int64(const char* what)
{
    return static_cast<std::int64_t>(Int64Part(what, 8));
}

std::uint64_t Reader::Int64Part(const char* what, std::size_t size)
{
    Need(size, what);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    at += size;
    return value;
}

bool Reader::Bool(const char* what)
{
    Need(1, what);
    return bytes[at++] != 0;
}

std::string_view Reader::String(const char* what)
{
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7)
    {
        if (shift > 28)
            throw ManifestFormatError(fmt::format("manifest: bad string length of {} at byte {}", what, at));
        Need(1, what);
        const std::uint8_t b = bytes[at++];
        if (shift == 28 && (b & 0x70) != 0)
            throw ManifestFormatError(fmt::format("manifest: bad string length of {} at byte {}", what, at));
        length |= static_cast<std::uint32_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0)
            break;
    }
    Need(length, what);
    std::string_view text(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
    return text;
}

void Writer::Int32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void Writer::Int64(std::int64_t value)
{
    const auto u = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void Writer::String(std::string_view text)
{
    auto length = static_cast<std::uint32_t>(text.size());
    while (length >= 0x80)
    {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace QN::AssetBundle::ManifestCodec
