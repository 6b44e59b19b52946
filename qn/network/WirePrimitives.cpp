/*
 * Implements the byte-level steps of the wire format on top of OpenSSL and zlib: signing and
 * comparing, packing and unpacking, and cutting a key to length. The functions share no changing
 * state and can be called in any order. They report bad input or a library failure by throwing,
 * and a partial result is never returned.
 */
#include "qn/network/WirePrimitives.h"

#include <array>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

namespace QN::Network::Wire
{

std::string ToHex(const unsigned char* data, std::size_t size)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i)
    {
        // The high half of the byte comes first: 0xAF gives index 10, 'a', and then index 15, 'f'.
        out[2 * i] = Digits[data[i] >> 4];
        out[2 * i + 1] = Digits[data[i] & 15];
    }
    return out;
}

std::string HmacSha256Hex(std::string_view key, const Bytes& data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int length = 0;
    // An empty view or vector may have a null data pointer. This byte gives HMAC a real address in
    // that case, with a length of 0, so it is never read.
    static const unsigned char empty = 0;
    const unsigned char* result = HMAC(
        EVP_sha256(), key.empty() ? &empty : reinterpret_cast<const unsigned char*>(key.data()),
        static_cast<int>(key.size()), data.empty() ? &empty : data.data(), data.size(), mac.data(), &length);
    // The buffer has room for the largest digest OpenSSL knows; a SHA-256 digest is 32 bytes, and
    // ToHex gets only those.
    if (result == nullptr || length != 32)
        throw std::runtime_error("HMAC-SHA256 computation failed");
    return ToHex(mac.data(), length);
}

bool ConstantTimeEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Two empty texts are equal; returning here keeps possibly null pointers away from
    // CRYPTO_memcmp.
    if (a.empty())
        return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Bytes GzipCompress(const Bytes& bytes)
{
    z_stream zs{};
    // 15 is zlib's largest window, and adding 16 selects the gzip wrapper in place of the zlib
    // one.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: compressor could not be initialised");
    // deflateBound needs the initialised stream. A buffer of at least that size lets a single
    // deflate call with Z_FINISH complete, so there is no output loop.
    Bytes out(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 32);
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const std::size_t produced = zs.total_out;
    // Releases the compressor before rc is checked, so the throw below does not leak it; total_out
    // was read beforehand.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("gzip: compression did not finish (zlib code " + std::to_string(rc) + ")");
    out.resize(produced);
    return out;
}

Bytes GzipDecompress(const Bytes& bytes, std::size_t maxSize)
{
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        throw std::runtime_error("gzip: decompressor could not be initialised");
    // Declared only after inflateInit2 succeeded, so that every later return or throw releases the
    // decompressor exactly once.
    struct Guard
    {
        z_stream* s;
        ~Guard() { inflateEnd(s); }
    } guard{&zs};

    if (bytes.empty())
        throw std::runtime_error("gzip: empty input is not a gzip stream");
    Bytes out;
    std::array<std::uint8_t, 1024> chunk{};
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    for (;;)
    {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
        {
            const std::string why = zs.msg != nullptr ? zs.msg : "code " + std::to_string(rc);
            throw std::runtime_error("gzip: invalid stream (" + why + ")");
        }
        const std::size_t produced = chunk.size() - zs.avail_out;
        // Checked before the chunk is appended, so out never grows past maxSize, and it counts all
        // members together. With a limit of 1500, chunks of 1024 and 476 bytes pass, while 1024
        // and 477 throw.
        if (out.size() + produced > maxSize)
            throw std::runtime_error("gzip: decompressed size exceeds the limit of " +
                                     std::to_string(maxSize) + " bytes");
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
        if (rc == Z_STREAM_END)
        {
            if (zs.avail_in == 0)
                return out;
            // Another member follows.
            if (inflateReset(&zs) != Z_OK)
                throw std::runtime_error("gzip: could not continue with the next member");
            continue;
        }
        // Used-up input alone is no error, since zlib may still hold output that did not fit into
        // the chunk. The loop then calls again, and if no progress is possible inflate returns
        // Z_BUF_ERROR, which is thrown above.
        if (zs.avail_in == 0 && produced == 0)
            throw std::runtime_error("gzip: stream is truncated");
    }
}

// Counts code points, not bytes: the first 2 of "aé" take 3 bytes, with pos going 0, 1, 3. Only
// the part that is returned is checked; text after it may be anything.
std::string Utf8Prefix(std::string_view text, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count; ++n)
    {
        if (pos >= text.size())
            throw std::invalid_argument("key has " + std::to_string(n) + " characters, at least " +
                                        std::to_string(count) + " are needed");
        const auto lead = static_cast<unsigned char>(text[pos]);
        // The leading bits give the length: 0xC3 >> 5 is 6, so 2 bytes, and 0xE2 >> 4 is 14, so 3.
        // A continuation byte in this place gives 0 and is refused, as is a character cut off by
        // the end of the text.
        std::size_t length = lead < 0x80         ? 1
                             : (lead >> 5) == 6  ? 2
                             : (lead >> 4) == 14 ? 3
                             : (lead >> 3) == 30 ? 4
                                                 : 0;
        if (length == 0 || pos + length > text.size())
            throw std::invalid_argument("key is not valid UTF-8 at byte " + std::to_string(pos));
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[pos + k]) >> 6) != 2)
                throw std::invalid_argument("key is not valid UTF-8 at byte " + std::to_string(pos + k));
        pos += length;
    }
    return std::string(text.substr(0, pos));
}

} // namespace QN::Network::Wire
