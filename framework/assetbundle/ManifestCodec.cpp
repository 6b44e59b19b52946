/*
 * Turns gzip bytes into manifest content of bounded size and back, and converts single fields to
 * and from bytes. Gunzip inflates step by step; once four bytes are out, it reads the entry count
 * from them and lets ContentBound set the limit for the rest. A Reader walks such bytes from front
 * to back, one field per call, and a Writer appends the same encodings. Neither marks fields with
 * a name or type, so both sides must go through them in the same order.
 */
#include "framework/assetbundle/ManifestCodec.h"

#include <algorithm>

#include <zlib.h>

#include <fmt/format.h>

#include "framework/assetbundle/CustomAssetBundleManifest.h"

namespace QN::AssetBundle::ManifestCodec
{
namespace
{

// zlib takes 15 as the largest window, 32 KiB; adding 16 selects the gzip wrapper instead of the
// zlib one.
constexpr int GzipWindowBits = 15 + 16;
// A manifest's content is rarely more than a few times its compressed size;
// the trailer's size claim is trusted up to this factor, beyond it the
// buffer grows as content arrives.
constexpr std::size_t TrustedExpansion = 8;
constexpr std::size_t MinBuffer = 64 * 1024;

// Reads the uncompressed length, modulo 2^32, that gzip keeps little-endian in its last four
// bytes. A gzip file has at least a 10-byte header and an 8-byte trailer, so anything under 18
// bytes gives 0.
std::size_t TrailerSize(std::span<const std::uint8_t> data)
{
    if (data.size() < 18)
        return 0;
    const std::size_t end = data.size();
    return static_cast<std::size_t>(data[end - 4]) | static_cast<std::size_t>(data[end - 3]) << 8 |
           static_cast<std::size_t>(data[end - 2]) << 16 | static_cast<std::size_t>(data[end - 1]) << 24;
}

std::int32_t LeadingCount(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Ends the stream and throws.
[[noreturn]] void Fail(z_stream& stream, const std::string& message)
{
    // z_stream has no destructor, so zlib's state has to be released before the throw.
    inflateEnd(&stream);
    throw ManifestFormatError(message);
}

} // namespace

std::size_t ContentBound(std::int32_t count)
{
    if (count < 0)
        return 4;
    using Wide = unsigned __int128;
    // At the largest count n * n * 4 alone nearly fills 64 bits, and the other terms would wrap it
    // to a small bound. One entry gives 4 + 4101 + 4 + 4 + 33 + 8 + 1 = 4155 bytes; from 5298
    // entries on the cap applies.
    const Wide n = static_cast<std::uint32_t>(count);
    // count; names (7-bit length + bytes); dependency counts; dependencies;
    // hash texts (length byte + 32 digits); file sizes; flags.
    const Wide bound = 4 + n * (5 + MaxNameBytes) + n * 4 + n * n * 4 + n * 33 + n * 8 + n;
    return static_cast<std::size_t>(std::min<Wide>(bound, MaxContentBytes));
}

Content Gunzip(std::span<const std::uint8_t> data)
{
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK)
        throw ManifestFormatError("manifest: the gzip reader could not be set up");
    std::size_t limit = MaxContentBytes; // until the entry count is known
    bool countKnown = false;
    Content out;
    // A small start: the buffer is sized by the claim only once the entry count bounds it.
    const std::size_t claimed = std::min(TrailerSize(data) + 1, data.size() * TrustedExpansion);
    out.capacity = MinBuffer;
    out.data = std::make_unique_for_overwrite<std::uint8_t[]>(out.capacity);
    // Keeps the bytes produced so far and frees the old buffer, which leaves stream.next_out
    // dangling until the loop sets it again before the next inflate.
    const auto growTo = [&out](std::size_t size)
    {
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::copy_n(out.data.get(), out.size, larger.get());
        out.data = std::move(larger);
        out.capacity = size;
    };
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    while (true)
    {
        if (out.size == out.capacity)
        {
            // One byte past the bound is room enough to see that the content is too long.
            const std::size_t grown = std::min(out.capacity * 2, limit + 1);
            if (grown <= out.capacity)
                Fail(stream, fmt::format("manifest: the decompressed content exceeds the {} bytes a manifest "
                                         "may hold",
                                         limit));
            growTo(grown);
        }
        stream.next_out = out.data.get() + out.size;
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(out.capacity - out.size, UINT32_MAX));
        const int status = inflate(&stream, Z_NO_FLUSH);
        out.size = stream.total_out;
        if (!countKnown && out.size >= 4)
        {
            countKnown = true;
            const std::int32_t count = LeadingCount(out.data.get());
            if (count < 0)
                Fail(stream, fmt::format("manifest: negative entry count {}", count));
            // With 100 entries the limit is 454704 bytes. A 60000-byte file whose trailer says
            // 300000 then gets a buffer of 300001 at once; the spare byte lets inflate reach the
            // end of the stream without another doubling.
            limit = ContentBound(count);
            if (const std::size_t wanted = std::min(claimed, limit + 1); wanted > out.capacity)
                growTo(wanted);
        }
        // Tested before the end of the stream is, so that an overlong last chunk is refused too.
        if (out.size > limit)
            Fail(stream, countKnown
                             ? fmt::format("manifest: the decompressed content exceeds the {} bytes that {} "
                                           "entries can need",
                                           limit, LeadingCount(out.data.get()))
                             : fmt::format("manifest: the decompressed content exceeds {} bytes", limit));
        if (status == Z_STREAM_END)
            break;
        if (status == Z_OK)
            continue;
        // Z_BUF_ERROR means that no progress was possible. With no input left the file is cut
        // short, and empty input ends here as well.
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            Fail(stream, "manifest: the gzip stream ends early");
        if (status != Z_BUF_ERROR)
            Fail(stream,
                 std::string("manifest: not a gzip stream (") + (stream.msg ? stream.msg : "bad data") + ")");
    }
    inflateEnd(&stream);
    return out;
}

std::vector<std::uint8_t> Gzip(std::span<const std::uint8_t> data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::runtime_error("manifest: the gzip writer could not be set up");
    // deflateBound covers the worst case, so a single deflate call with Z_FINISH can take in the
    // whole input and end the stream.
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

// Checks before moving, so a failed read leaves the position alone. The lowest byte comes first:
// 2C 01 00 00 gives 44 + 1 * 256 = 300. Int32 casts the result, which turns four FF bytes into -1.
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

// The length comes in groups of seven bits, lowest first, with the top bit set while more follow:
// AC 02 is 44 + 2 * 128 = 300. The view returned points into the input bytes, which must outlive
// it.
std::string_view Reader::String(const char* what)
{
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7)
    {
        if (shift > 28)
            throw ManifestFormatError(fmt::format("manifest: bad string length of {} at byte {}", what, at));
        Need(1, what);
        const std::uint8_t b = bytes[at++];
        // The fifth byte has room for bits 28 to 31 only; higher ones would be lost in the shift.
        // If it asks for a sixth byte, the shift test above throws.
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
