#pragma once
// Bundle-name helpers: ASCII lower case (names are compared lower-cased) and
// the part after the last "/" (the main asset or scene of a bundle).
#include <algorithm>
#include <string>
#include <string_view>

namespace QN::AssetBundle::NameUtil
{

inline std::string ToLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c)
                   { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return lower;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ToLower(a) == ToLower(b);
}

inline std::string LastSegment(std::string_view name)
{
    const auto slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

} // namespace QN::AssetBundle::NameUtil
