/*
 * Checks UTF-8 strictly, one sequence at a time, to make text fit for messages. EscapedText walks
 * the input with Utf8SequenceLength, copies valid sequences whole and writes other bytes as hex.
 */
#include "engine/core/EscapedText.h"

namespace Engine
{

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos)
{
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    // Reads a byte at once, so pos must be below text.size().
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The first continuation byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    // The length test has to come first, as it keeps at(1) inside the text when a sequence is cut
    // off.
    if (pos + length > text.size() || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return length;
}

std::string EscapedText(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
    {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const std::size_t length = Utf8SequenceLength(text, pos);
        // Control characters are valid one-byte sequences and need their own test.
        if (length == 0 || byte < 0x20 || byte == 0x7F)
        {
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
            // Advancing by one byte keeps what follows a broken lead: byte C3 before "A" gives
            // \xc3A.
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

} // namespace Engine
