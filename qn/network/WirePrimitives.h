#pragma once
// The primitives under the wire format: HMAC-SHA256, gzip and the
// key-text rules of the shared key. Each raises std::runtime_error (or a
// subclass) with a readable message; the pipelines turn those into
// NetworkException values of their own client error type.
#include <cstddef>
#include <string>
#include <string_view>

#include "qn/network/Bytes.h"

namespace QN::Network::Wire
{

// Default ceiling of a decompressed response body.
inline constexpr std::size_t DefaultMaxDecompressedSize = 16u * 1024u * 1024u;

// HMAC-SHA256 of `data` under `key`, as 64 lower-case hexadecimal digits.
std::string HmacSha256Hex(std::string_view key, const Bytes& data);

// Compares two texts in time that depends only on their lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// One gzip member (RFC 1952) at zlib's default level.
Bytes GzipCompress(const Bytes& bytes);
// Reads a gzip stream (concatenated members allowed). Throws when the input
// is not gzip, is truncated, or inflates past `maxSize` bytes.
Bytes GzipDecompress(const Bytes& bytes, std::size_t maxSize = DefaultMaxDecompressedSize);

// The first `count` code points of a UTF-8 text. Throws when the text holds
// fewer code points or is not valid UTF-8.
std::string Utf8Prefix(std::string_view text, std::size_t count);

// Lower-case hexadecimal of bytes, two digits each.
std::string ToHex(const unsigned char* data, std::size_t size);

} // namespace QN::Network::Wire
