/*
 * Walks UTF-8 text one code point at a time to find or drop symbols, characters beyond U+FFFF and
 * encoded surrogates, and adds byte-wise helpers for tags, Base64 and Pascal case. The code point
 * walks share one decoder, which moves the position forward on every call, so their loops end on
 * malformed input too. No text is kept between calls.
 */
#include "qn/util/InputStringUtility.h"

#include "qn/persistence/Base64.h"

namespace QN
{
namespace
{

constexpr char32_t Invalid = 0xFFFFFFFF;

// Decodes one code point; malformed or overlong sequences give Invalid and
// advance one byte. Encoded surrogates (U+D800..U+DFFF) are returned as they are.
char32_t Next(std::string_view s, std::size_t& pos)
{
    // Where char is signed, a byte from 0x80 up would be negative and pass the ASCII test below
    // without this cast.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80)
    {
        ++pos;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0)
        length = 2, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, cp = lead & 0x07;
    else
    {
        ++pos;
        return Invalid;
    }
    // Tested before any continuation byte is read, so a sequence cut off at the end never indexes
    // past the text.
    if (pos + length > s.size())
    {
        ++pos;
        return Invalid;
    }
    for (int i = 1; i < length; ++i)
    {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
        {
            ++pos;
            return Invalid;
        }
        // Each continuation byte adds six bits: E2 98 80 starts as 0x2, becomes 0x98, then 0x2600.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by sequence length; a smaller value was written with more bytes than it needs. C0 80
    // decodes to 0, below 0x80, and is refused.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF)
    {
        ++pos;
        return Invalid;
    }
    pos += length;
    return cp;
}

bool IsSurrogate(char32_t cp)
{
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// Matches a pattern entry on its own: the one-character range.
bool MatchesAlone(char32_t cp)
{
    return cp >= 0x2600 && cp <= 0x27BF;
}

// The two-character entries: U+FFFD or U+D7C9, then U+FFFD.
bool MatchesPair(char32_t first, char32_t second)
{
    return (first == 0xFFFD || first == 0xD7C9) && second == 0xFFFD;
}

} // namespace

const std::vector<std::string>& InputStringUtility::Pattern()
{
    static const std::vector<std::string> pattern = {
        "\xEF\xBF\xBD[\xEF\xBF\xBD-\xEF\xBF\xBD]",
        "\xEF\xBF\xBD[\xEF\xBF\xBD-\xEF\xBF\xBD]",
        "\xEF\xBF\xBD[\xEF\xBF\xBD-\xEF\xBF\xBD]",
        "\xED\x9F\x89[\xEF\xBF\xBD-\xEF\xBF\xBD]",
        "[\xE2\x98\x80-\xE2\x9E\xBF]",
    };
    return pattern;
}

bool InputStringUtility::CheckPattern(std::string_view str)
{
    // Invalid is neither of the characters that open a pair, so the first code point cannot
    // complete one, and a malformed byte breaks a pair.
    char32_t previous = Invalid;
    for (std::size_t pos = 0; pos < str.size();)
    {
        const char32_t cp = Next(str, pos);
        if (MatchesAlone(cp) || MatchesPair(previous, cp))
            return true;
        previous = cp;
    }
    return false;
}

std::string InputStringUtility::RemovePattern(std::string_view str)
{
    std::string kept;
    kept.reserve(str.size());
    for (std::size_t pos = 0; pos < str.size();)
    {
        const std::size_t start = pos;
        const char32_t cp = Next(str, pos);
        if (cp == Invalid || MatchesAlone(cp) || cp > 0xFFFF || IsSurrogate(cp))
            continue;
        kept.append(str.substr(start, pos - start));
    }
    return kept;
}

bool InputStringUtility::CheckSurrogate(std::string_view str)
{
    for (std::size_t pos = 0; pos < str.size();)
    {
        const char32_t cp = Next(str, pos);
        // Invalid is 0xFFFFFFFF and would otherwise count as above 0xFFFF, reporting any malformed
        // byte as a surrogate.
        if (cp != Invalid && (cp > 0xFFFF || IsSurrogate(cp)))
            return true;
    }
    return false;
}

std::string InputStringUtility::EncodeString(std::string_view text)
{
    return Base64::Encode(text);
}

bool InputStringUtility::CheckTag(std::string_view text)
{
    for (std::size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1))
    {
        // Whichever comes first decides: a line break before '>' rejects this '<', and the search
        // goes on from the next one. In "<a", line break, "<b>" the first fails and the second
        // succeeds.
        const std::size_t close = text.find_first_of(">\n", open + 1);
        if (close != std::string_view::npos && text[close] == '>')
            return true;
    }
    return false;
}

std::string InputStringUtility::ToPascal(std::string_view text)
{
    std::string words(text);
    for (char& c : words)
        if (c == '_' || c == '/')
            c = ' ';
    // A word character: ASCII letters and digits, and any non-ASCII
    // character (letters of other scripts).
    const auto isWord = [](unsigned char c)
    { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80; };
    std::string result;
    result.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        char c = words[i];
        // Any non-word character starts a new word, but only spaces are dropped, so "a-b" gives
        // "A-B".
        const bool startsWord = i == 0 || !isWord(static_cast<unsigned char>(words[i - 1]));
        if (startsWord && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != ' ')
            result += c;
    }
    return result;
}

} // namespace QN
