#pragma once
// Unicode-aware lower-casing of bundle names: every code point is replaced by
// its simple lower-case mapping from the Unicode character database (one code
// point to one code point, no locale). Names must be valid UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace QN::AssetBundle
{

// The simple lower case of one code point (the code point itself when it has none).
char32_t LowerCaseCodePoint(char32_t codePoint);

// `text` with every code point lower-cased, or nullopt when `text` is not
// valid UTF-8 (overlong forms, surrogates, values past U+10FFFF and cut
// sequences are all invalid).
std::optional<std::string> LowerCaseUtf8(std::string_view text);

// Whether `text` is valid UTF-8.
bool IsValidUtf8(std::string_view text);

} // namespace QN::AssetBundle
