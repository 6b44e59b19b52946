/*
 * Computes, parses and prints 128-bit hashes held as two 64-bit words, with High as the more
 * significant half in each conversion. Parse reads back what ToString writes, and FromWords
 * reverses Words.
 */
#include "engine/bundle/Hash128.h"

#include <xxhash.h>

namespace Engine
{

Hash128 Hash128::Compute(std::span<const std::uint8_t> bytes)
{
    const XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
    return {h.high64, h.low64};
}

Hash128 Hash128::Compute(std::string_view text)
{
    const XXH128_hash_t h = XXH3_128bits(text.data(), text.size());
    return {h.high64, h.low64};
}

std::optional<Hash128> Hash128::Parse(std::string_view text)
{
    if (text.size() != 32)
        return std::nullopt;
    Hash128 result;
    for (std::size_t i = 0; i < 32; ++i)
    {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        std::uint64_t& word = i < 16 ? result.High : result.Low;
        // Earlier digits move up four bits for each new one, so "1a" gives 0x1 and then 0x1a.
        word = (word << 4) | digit;
    }
    return result;
}

Hash128 Hash128::FromWords(const std::array<std::uint32_t, 4>& words)
{
    // Widening comes before the shift, since shifting a 32-bit value by 32 is undefined. Words {1,
    // 2, 3, 4} give High 0x0000000100000002.
    return {(std::uint64_t{words[0]} << 32) | words[1], (std::uint64_t{words[2]} << 32) | words[3]};
}

std::array<std::uint32_t, 4> Hash128::Words() const
{
    return {static_cast<std::uint32_t>(High >> 32), static_cast<std::uint32_t>(High),
            static_cast<std::uint32_t>(Low >> 32), static_cast<std::uint32_t>(Low)};
}

std::string Hash128::ToString() const
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i)
    {
        // Filled from the right: i = 0 writes the lowest four bits of High to text[15].
        text[15 - i] = digits[(High >> (4 * i)) & 0xF];
        text[31 - i] = digits[(Low >> (4 * i)) & 0xF];
    }
    return text;
}

} // namespace Engine
