// Damaged and hostile manifest files must fail without large allocations:
// the decompressed content is bounded by what its entry count can need and a
// fixed ceiling, and the buffer grows only as the stream produces content.
// This binary counts every allocation to see the peak a read reaches.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "qn/assetbundle/ManifestCodec.h"

namespace
{

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* Counted(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    const std::size_t now = liveBytes += malloc_usable_size(p);
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now))
    {
    }
    return p;
}

void Uncounted(void* p)
{
    if (p == nullptr)
        return;
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size)
{
    return Counted(size);
}
void* operator new[](std::size_t size)
{
    return Counted(size);
}
void operator delete(void* p) noexcept
{
    Uncounted(p);
}
void operator delete[](void* p) noexcept
{
    Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Uncounted(p);
}

namespace
{

namespace AB = QN::AssetBundle;
namespace Codec = QN::AssetBundle::ManifestCodec;
using ::testing::HasSubstr;

// A gzip file whose content is `prefix` followed by `zeros` zero bytes. The
// zeros are one flushed deflate block of 1 MiB repeated (a full flush makes
// every block independent), so a file of a gibibyte of zeros takes no time.
std::vector<std::uint8_t> GzipOfZeros(const std::vector<std::uint8_t>& prefix, std::size_t mebibytes)
{
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    const auto run = [&](const std::vector<std::uint8_t>& in, int flush)
    {
        std::vector<std::uint8_t> block(deflateBound(&s, static_cast<uLong>(in.size())) + 64);
        s.next_in = const_cast<Bytef*>(in.data());
        s.avail_in = static_cast<uInt>(in.size());
        s.next_out = block.data();
        s.avail_out = static_cast<uInt>(block.size());
        deflate(&s, flush);
        block.resize(block.size() - s.avail_out);
        return block;
    };
    const std::vector<std::uint8_t> mebibyte(1u << 20, 0);
    const auto head = run(prefix, Z_FULL_FLUSH);
    out.insert(out.end(), head.begin(), head.end());
    const auto zeros = run(mebibyte, Z_FULL_FLUSH);
    for (std::size_t i = 0; i < mebibytes; ++i)
        out.insert(out.end(), zeros.begin(), zeros.end());
    const auto tail = run({}, Z_FINISH);
    out.insert(out.end(), tail.begin(), tail.end());
    deflateEnd(&s);

    uLong crc = crc32(0, prefix.data(), static_cast<uInt>(prefix.size()));
    const uLong zerosCrc = crc32(0, mebibyte.data(), static_cast<uInt>(mebibyte.size()));
    for (std::size_t i = 0; i < mebibytes; ++i)
        crc = crc32_combine(crc, zerosCrc, 1 << 20);
    const std::uint64_t size = prefix.size() + (mebibytes << 20);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    return out;
}

std::vector<std::uint8_t> Count(std::int32_t count)
{
    Codec::Writer w;
    w.Int32(count);
    return w.Bytes();
}

// The most a read of `file` allocated at once beyond what was live before, and its error.
std::size_t PeakOfRead(const std::vector<std::uint8_t>& file, std::string& error)
{
    AB::CustomAssetBundleManifest manifest;
    const std::size_t before = liveBytes.load();
    peakBytes = before;
    manifest.TryLoad(file, error);
    return peakBytes.load() - before;
}

TEST(ManifestBoundsTest, HostileContentFailsWithinItsBound)
{
    constexpr std::size_t MiB = 1u << 20;
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* error;
        std::size_t maxPeak;
    };
    const std::vector<Case> cases = {
        {"a gibibyte of zeros (no entries)", GzipOfZeros({}, 1024),
         "exceeds the 4 bytes that 0 entries can need", MiB / 4},
        {"ten entries followed by a gibibyte of zeros", GzipOfZeros(Count(10), 1024),
         "bytes that 10 entries can need", MiB / 4},
        // Past 4 GiB the trailer's length wraps around; a large count lets the
        // content grow to the ceiling, never further.
        {"a million entries and 4.5 GiB of zeros", GzipOfZeros(Count(1'000'000), 4608),
         "exceeds the 134217728 bytes that 1000000 entries can need", 2 * Codec::MaxContentBytes + MiB},
    };
    for (const auto& c : cases)
    {
        std::string error;
        const std::size_t peak = PeakOfRead(c.file, error);
        EXPECT_THAT(error, HasSubstr(c.error)) << c.what;
        EXPECT_LE(peak, c.maxPeak) << c.what;
    }
}

TEST(ManifestBoundsTest, ATrailerClaimingMoreReservesOnlyWhatTheFileCanHold)
{
    AB::CustomAssetBundleManifest written;
    for (int i = 0; i < 200; ++i)
        written.Add("bundle" + std::to_string(i), {}, AB::BundleHash::Compute(std::to_string(i)), i, false);
    std::vector<std::uint8_t> file = written.Serialize();
    const auto honest = Codec::Gunzip(file);
    EXPECT_LE(honest.Capacity(), 2 * honest.Bytes().size() + 64 * 1024);

    // A trailer claiming 4 GiB: zlib's own length check refuses the file,
    // and the read never reserved for the claim.
    for (std::size_t i = file.size() - 4; i < file.size(); ++i)
        file[i] = 0xff;
    std::string error;
    const std::size_t peak = PeakOfRead(file, error);
    EXPECT_THAT(error, HasSubstr("not a gzip stream"));
    EXPECT_LE(peak, 8 * file.size() + 256 * 1024);
}

TEST(ManifestBoundsTest, TheBoundGrowsWithTheEntryCountUpToTheCeiling)
{
    EXPECT_EQ(Codec::ContentBound(0), 4u);
    EXPECT_EQ(Codec::ContentBound(-1), 4u);
    EXPECT_EQ(Codec::ContentBound(1), 4u + (5 + Codec::MaxNameBytes) + 4 + 4 + 33 + 8 + 1);
    EXPECT_EQ(Codec::ContentBound(INT32_MAX), Codec::MaxContentBytes);
}

} // namespace
