/*
 * Turns a gzip-compressed manifest into fields and back. Inflater pulls content out of zlib piece
 * by piece and, once the leading entry count is known, limits the total to ContentBound of that
 * count. Gunzip collects the pieces into one buffer, while Reader can take them through a sliding
 * window and decodes integers and length-prefixed strings. Writer produces the same field
 * encodings, and Gzip compresses bytes into the matching container.
 */
#include "qn/assetbundle/ManifestCodec.h"

#include <algorithm>

#include <zlib.h>

#include <fmt/format.h>

#include "qn/assetbundle/CustomAssetBundleManifest.h"

namespace QN::AssetBundle::ManifestCodec
{
namespace
{

// 15 is zlib's largest window; adding 16 selects the gzip wrapper.
constexpr int GzipWindowBits = 15 + 16;
// A manifest's content is rarely more than a few times its compressed size;
// the trailer's size claim is trusted up to this factor, beyond it the
// buffer grows as content arrives.
constexpr std::size_t TrustedExpansion = 8;
constexpr std::size_t MinBuffer = 64 * 1024;

// A gzip stream has a header of at least 10 bytes and an 8-byte trailer, so anything under 18
// bytes claims 0. The last four bytes give the content length modulo 2^32, low byte first.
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

} // namespace

std::size_t ContentBound(std::int32_t count)
{
    if (count < 0)
        return 4;
    using Wide = unsigned __int128;
    // 128 bits, since n * n * 4 comes close to 2^64 for the largest count and the other terms
    // carry it past. One entry gives 4 + 4101 + 4 + 4 + 33 + 8 + 1 = 4155 bytes.
    const Wide n = static_cast<std::uint32_t>(count);
    // count; names (7-bit length + bytes); dependency counts; dependencies;
    // hash texts (length byte + 32 digits); file sizes; flags.
    const Wide bound = 4 + n * (5 + MaxNameBytes) + n * 4 + n * n * 4 + n * 33 + n * 8 + n;
    return static_cast<std::size_t>(std::min<Wide>(bound, MaxContentBytes));
}

Inflater::Inflater(std::span<const std::uint8_t> data)
    : stream(std::make_unique<z_stream>())
    , claimed(TrailerSize(data))
    , limit(MaxContentBytes) // until the entry count is known
{
    if (inflateInit2(stream.get(), GzipWindowBits) != Z_OK)
        throw ManifestFormatError("manifest: the gzip reader could not be set up");
    stream->next_in = const_cast<Bytef*>(data.data());
    stream->avail_in = static_cast<uInt>(data.size());
}

Inflater::~Inflater()
{
    if (failure.empty())
        inflateEnd(stream.get());
}

// The stored message doubles as the mark that inflateEnd has run, so it must not be empty. The
// destructor then skips its own call, and Read throws the same text again.
void Inflater::Fail(std::string message)
{
    if (failure.empty())
        inflateEnd(stream.get());
    failure = std::move(message);
    throw ManifestFormatError(failure);
}

// Collects the first four content bytes, which may arrive over several reads: 3 bytes and then 5
// fill head with 3 and then 1. Once the count is whole, its ContentBound replaces the starting
// limit.
void Inflater::NoteProduced(const std::uint8_t* out, std::size_t count)
{
    const std::size_t before = total;
    total += count;
    if (before >= 4)
        return;
    const std::size_t headBytes = std::min<std::size_t>(count, sizeof head - before);
    std::copy_n(out, headBytes, head + before);
    if (total < 4)
        return;
    const std::int32_t entries = LeadingCount(head);
    if (entries < 0)
        Fail(fmt::format("manifest: negative entry count {}", entries));
    limit = ContentBound(entries);
}

std::size_t Inflater::Read(std::uint8_t* out, std::size_t room)
{
    if (!failure.empty())
        throw ManifestFormatError(failure);
    while (!ended)
    {
        // One byte past the bound is room enough to see that the content is too long.
        stream->next_out = out;
        stream->avail_out = static_cast<uInt>(std::min({room, limit + 1 - total, std::size_t{UINT32_MAX}}));
        const int status = inflate(stream.get(), Z_NO_FLUSH);
        const std::size_t produced = static_cast<std::size_t>(stream->next_out - out);
        NoteProduced(out, produced);
        if (total > limit)
            Fail(total >= 4 ? fmt::format("manifest: the decompressed content exceeds the {} bytes that {} "
                                          "entries can need",
                                          limit, LeadingCount(head))
                            : fmt::format("manifest: the decompressed content exceeds {} bytes", limit));
        // Z_BUF_ERROR means no progress was possible; with no input left, the data is cut short.
        if (status == Z_STREAM_END)
            ended = true;
        else if (status == Z_BUF_ERROR && stream->avail_in == 0)
            Fail("manifest: the gzip stream ends early");
        else if (status != Z_OK && status != Z_BUF_ERROR)
            Fail(std::string("manifest: not a gzip stream (") + (stream->msg ? stream->msg : "bad data") +
                 ")");
        // A call may consume input, such as the gzip header, without giving content. Returning 0
        // then would look like the end, so the loop goes on.
        if (produced > 0)
            return produced;
    }
    return 0;
}

void Inflater::Drain()
{
    std::uint8_t scratch[16 * 1024];
    while (Read(scratch, sizeof scratch) > 0)
    {
    }
}

bool Inflater::ClaimWasExact() const
{
    // Bytes left over would mean that the last four of the data were not this stream's trailer.
    return ended && stream->avail_in == 0 && total == claimed;
}

Content Gunzip(std::span<const std::uint8_t> data)
{
    Inflater in(data);
    Content out;
    // A small start: the buffer is sized by the claim only once the entry count bounds it.
    const std::size_t claimed = std::min(in.ClaimedSize() + 1, data.size() * TrustedExpansion);
    bool sized = false;
    const auto growTo = [&out](std::size_t size)
    {
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::copy_n(out.data.get(), out.size, larger.get());
        out.data = std::move(larger);
        out.capacity = size;
    };
    growTo(MinBuffer);
    while (true)
    {
        // A full buffer holds at least MinBuffer bytes, so the entry count is there to read. Read
        // has kept the size within the bound, so bound + 1 exceeds the capacity and the next Read
        // gets room.
        if (out.size == out.capacity)
            growTo(std::min(out.capacity * 2, ContentBound(LeadingCount(out.data.get())) + 1));
        const std::size_t produced = in.Read(out.data.get() + out.size, out.capacity - out.size);
        if (produced == 0)
            break;
        out.size += produced;
        if (!sized && out.size >= 4)
        {
            // The claim includes one spare byte for the final Read that answers 0. If the entry
            // count allows it, a 200,000-byte file claiming 1,000,000 gets 1,000,001 bytes, while
            // a 100,000-byte file gets only 800,000 and grows from there.
            sized = true;
            if (const std::size_t wanted = std::min(claimed, ContentBound(LeadingCount(out.data.get())) + 1);
                wanted > out.capacity)
                growTo(wanted);
        }
    }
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

Reader::Reader(Inflater& source, std::size_t total)
    : data(nullptr)
    , size(0)
    , total(total)
    , source(&source)
{
}

// Need calls this when fewer than count bytes are left in the window. Content held whole has no
// source to draw on, so it goes straight to the error.
void Reader::Fill(std::size_t count, const char* what)
{
    constexpr std::size_t Window = 128 * 1024;
    if (source != nullptr)
    {
        if (window == nullptr)
        {
            capacity = Window;
            window = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        }
        // What is left moves to the front; the window grows only while the stream fills it.
        std::copy(window.get() + at, window.get() + size, window.get());
        // base takes over what at gives up, so Position stays the same. With at 131000 and size
        // 131072, 72 unread bytes remain and base rises by 131000.
        base += at;
        size -= at;
        at = 0;
        while (size < count && !source->Ended())
        {
            if (size == capacity)
            {
                auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity * 2);
                std::copy_n(window.get(), size, larger.get());
                window = std::move(larger);
                capacity *= 2;
            }
            size += source->Read(window.get() + size, capacity - size);
        }
        data = window.get();
    }
    if (size - at < count)
        throw ManifestFormatError(
            fmt::format("manifest: the content ends early while reading {} at byte {}", what, Position()));
}

// The length comes in groups of 7 bits, lowest first, with the top bit set while more follow: 0xAC
// 0x02 is 44 + (2 << 7) = 300. A fifth byte has room for only 4 more bits of the 32, so higher
// ones are refused, and so is a sixth byte.
std::string_view Reader::String(const char* what)
{
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7)
    {
        if (shift > 28)
            throw ManifestFormatError(
                fmt::format("manifest: bad string length of {} at byte {}", what, Position()));
        Need(1, what);
        const std::uint8_t b = data[at++];
        if (shift == 28 && (b & 0x70) != 0)
            throw ManifestFormatError(
                fmt::format("manifest: bad string length of {} at byte {}", what, Position()));
        length |= static_cast<std::uint32_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0)
            break;
    }
    // This may move or replace the window, so the view is taken afterwards.
    Need(length, what);
    std::string_view text(reinterpret_cast<const char*>(data + at), length);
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

// Writes the length in the form Reader::String reads: 300 gives 0xAC and then 0x02, and a length
// below 128 takes one byte.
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
