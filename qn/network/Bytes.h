#pragma once
// Byte buffers of HTTP bodies and the conversions between them and UTF-8 text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QN::Network
{

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

inline std::string ToText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace QN::Network
