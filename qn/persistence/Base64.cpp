/*
 * Turns bytes into padded Base64 text and back. Both directions run bits through a small integer:
 * encoding cuts three bytes into four 6-bit alphabet indexes, decoding gathers 6-bit values and
 * emits a byte once eight bits are there. Decoding looks characters up in a table built at compile
 * time from the same alphabet, and any refusal leaves as a BadBase64 exception, so no partial
 * result reaches the caller.
 */
#include "qn/persistence/Base64.h"

#include <array>

#include "qn/persistence/CryptoError.h"

namespace QN::Base64
{
namespace
{

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real values stop at 63, so this marker can't collide with one.
constexpr std::uint8_t Invalid = 0xff;

constexpr std::array<std::uint8_t, 256> MakeReverse()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(Invalid);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> Reverse = MakeReverse();

[[noreturn]] void Fail(const std::string& what)
{
    throw CryptoError(CryptoError::Kind::BadBase64, "The input is not a valid Base64 string: " + what);
}

} // namespace

std::string Encode(std::span<const std::uint8_t> bytes)
{
    std::string out;
    // Rounds up to whole groups of four characters: 3 bytes give 4, 4 bytes give 8, none give an
    // empty string.
    out.resize((bytes.size() + 2) / 3 * 4);
    std::size_t o = 0;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out[o++] = Alphabet[(v >> 18) & 63];
        out[o++] = Alphabet[(v >> 12) & 63];
        out[o++] = Alphabet[(v >> 6) & 63];
        out[o++] = Alphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        // A lone byte fills two characters and two bytes fill three; the unused low bits stay
        // zero, which Decode insists on.
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (rest == 2)
            v |= std::uint32_t{bytes[i + 1]} << 8;
        out[o++] = Alphabet[(v >> 18) & 63];
        out[o++] = Alphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? Alphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

std::string Encode(std::string_view bytes)
{
    return Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        Fail("its length " + std::to_string(text.size()) + " is not a multiple of 4");
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    const std::size_t dataChars = text.size() - padding;
    std::uint32_t v = 0;
    int bits = 0;
    for (std::size_t i = 0; i < dataChars; ++i)
    {
        auto c = static_cast<unsigned char>(text[i]);
        std::uint8_t d = Reverse[c];
        if (d == Invalid)
        {
            // '=' has no table entry, so padding beyond the last two places lands here: "A==="
            // fails at position 1.
            if (c == '=')
                Fail("padding '=' inside the text at position " + std::to_string(i));
            Fail("character code " + std::to_string(c) + " at position " + std::to_string(i) +
                 " is outside the alphabet");
        }
        v = (v << 6) | d;
        bits += 6;
        if (bits >= 8)
        {
            // Only bits not yet emitted stay in v. For "TWE=" the bytes 77 and 97 come out and two
            // zero bits remain; "TWF=" leaves 1 and is refused below.
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(v >> bits));
            v &= (1u << bits) - 1;
        }
    }
    if (v != 0)
        Fail("non-zero bits under the padding at the end");
    return out;
}

} // namespace QN::Base64
