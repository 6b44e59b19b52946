#pragma once
// Checks and conversions for text typed by users (names, comments).
//
// Text is UTF-8; characters are code points. Where the checks speak of
// surrogates they follow the text model the rules were made for (UTF-16):
// every character outside the Basic Multilingual Plane is a surrogate pair.
#include <string>
#include <string_view>
#include <vector>

namespace QN
{

struct InputStringUtility
{
    // The character patterns user input must not contain, in order: three
    // U+FFFD [U+FFFD-U+FFFD] pairs, U+D7C9 [U+FFFD-U+FFFD], then "[☀-➿]"
    // (U+2600 to U+27BF, miscellaneous symbols and dingbats). Each entry is
    // a character followed by a one-character range.
    static const std::vector<std::string>& Pattern();

    // True if any pattern matches anywhere in `str`.
    static bool CheckPattern(std::string_view str);
    // `str` without the characters that match a pattern on their own
    // (U+2600 to U+27BF) and without characters outside the Basic
    // Multilingual Plane; malformed UTF-8 bytes are dropped too.
    static std::string RemovePattern(std::string_view str);
    // True if `str` holds a character outside the Basic Multilingual Plane
    // (a surrogate pair in UTF-16), or an encoded lone surrogate.
    static bool CheckSurrogate(std::string_view str);
    // Standard Base64 of the UTF-8 bytes.
    static std::string EncodeString(std::string_view text);
    // True if something is enclosed in angle brackets on one line ("<.*?>").
    static bool CheckTag(std::string_view text);
    // "_" and "/" become word breaks, each word's leading a-z is upper-cased,
    // then every space is removed: "asset_bundle/load name" -> "AssetBundleLoadName".
    static std::string ToPascal(std::string_view text);
};

} // namespace QN
