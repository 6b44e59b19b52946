/*
 * Lower-cases, checks and prints UTF-8 text by code point. Decode and Encode convert between bytes
 * and code points, and LowerCaseCodePoint maps one code point through a sorted table of runs.
 * Invalid input makes LowerCaseUtf8 answer nullopt and IsValidUtf8 false, while Printable escapes
 * the bad byte and goes on.
 */
#include "qn/assetbundle/UnicodeLowerCase.h"

#include "qn/assetbundle/NameUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace QN::AssetBundle
{
namespace
{

// Covers First, First + Step and so on up to Last; each maps to itself plus Delta. A run from
// 0x100 to 0x12E with Step 2 and Delta 1 would turn 0x102 into 0x103 and leave 0x101 alone. Step
// must not be 0, since it is used as a divisor.
struct Run
{
    std::uint32_t First;
    std::uint32_t Last;
    std::uint32_t Step;
    std::int32_t Delta;
};

// The simple lower-case mapping as runs sorted by their first code point.
constexpr Run Runs[] = {
#include "LowerCaseTable.inc" // generated next to this file
};

// Decodes the code point at `at`, advancing it; nullopt for an invalid sequence.
std::optional<char32_t> Decode(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80)
    {
        ++at;
        return lead;
    }
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only values past
    // 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07, minimum = 0x10000;
    else
        return std::nullopt;
    if (text.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i)
    {
        const std::uint8_t next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses forms longer than needed, such as E0 80 80 for 0, and surrogates, which UTF-8 does
    // not allow. The position moves only after every check, so a failure leaves it on the lead
    // byte.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    at += length;
    return value;
}

// For example, 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
void Encode(char32_t value, std::string& out)
{
    if (value < 0x80)
        out.push_back(static_cast<char>(value));
    else if (value < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
    else if (value < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (value >> 18)));
        out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

} // namespace

char32_t LowerCaseCodePoint(char32_t codePoint)
{
    const auto after =
        std::upper_bound(std::begin(Runs), std::end(Runs), static_cast<std::uint32_t>(codePoint),
                         [](std::uint32_t value, const Run& run) { return value < run.First; });
    if (after == std::begin(Runs))
        return codePoint;
    // The last run starting at or before the code point is the only candidate, so runs must not
    // overlap.
    const Run& run = *std::prev(after);
    if (codePoint > run.Last || (codePoint - run.First) % run.Step != 0)
        return codePoint;
    return static_cast<char32_t>(static_cast<std::int64_t>(codePoint) + run.Delta);
}

std::optional<std::string> LowerCaseUtf8(std::string_view text)
{
    std::string out;
    // A starting size only: a mapped character may take a different number of bytes.
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (static_cast<std::uint8_t>(c) < 0x80) // the common case: ASCII
        {
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
            ++at;
            continue;
        }
        const auto codePoint = Decode(text, at);
        if (!codePoint)
            return std::nullopt;
        Encode(LowerCaseCodePoint(*codePoint), out);
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size())
    {
        // Eight ASCII bytes at a time: names are mostly ASCII.
        if (text.size() - at >= 8)
        {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            // The mask tests the top bit of each byte, so byte order does not matter. If one is
            // set, the code below advances by a single character and the word test is tried again.
            if ((word & 0x8080808080808080ull) == 0)
            {
                at += 8;
                continue;
            }
        }
        if (static_cast<std::uint8_t>(text[at]) < 0x80)
            ++at;
        else if (!Decode(text, at))
            return false;
    }
    return true;
}

std::string NameUtil::Printable(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t from = at;
        const auto codePoint = Decode(text, at);
        if (codePoint && *codePoint >= 0x20 && *codePoint != 0x7F)
        {
            out.append(text.substr(from, at - from));
            continue;
        }
        // Only one byte is escaped before decoding resumes: E2 82 41 becomes \xe2\x82A.
        at = from + 1;
        const auto byte = static_cast<std::uint8_t>(text[from]);
        out += "\\x";
        out.push_back(Hex[byte >> 4]);
        out.push_back(Hex[byte & 0x0F]);
    }
    return out;
}

} // namespace QN::AssetBundle
