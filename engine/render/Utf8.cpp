/*
 * Decodes UTF-8 one code point at a time. Next needs pos < text.size() and moves pos by at least
 * one byte, so loops over malformed text still end.
 */
#include "engine/render/Utf8.h"

namespace Engine::Utf8
{

char32_t Next(std::string_view text, std::size_t& pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(pos);
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    if (extra < 0)
    {
        ++pos;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits. E2 82 AC has extra = 2: 0x2, then 0x82, then 0x20AC.
    char32_t cp = extra == 0 ? b0 : (b0 & (0x3F >> extra));
    for (int i = 1; i <= extra; ++i)
    {
        // The byte that breaks the sequence isn't consumed; it is decoded afresh by the next call.
        if (pos + static_cast<std::size_t>(i) >= text.size() ||
            (byte(pos + static_cast<std::size_t>(i)) & 0xC0) != 0x80)
        {
            pos += static_cast<std::size_t>(i);
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(pos + static_cast<std::size_t>(i)) & 0x3F);
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

std::size_t CountCodePoints(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n)
        Next(text, pos);
    return n;
}

} // namespace Engine::Utf8
