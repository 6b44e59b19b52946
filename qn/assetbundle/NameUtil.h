#pragma once
// Bundle-name helpers: Unicode lower case (names are compared lower-cased) and
// the part after the last "/" (the main asset or scene of a bundle).
#include <string>
#include <string_view>

#include "qn/assetbundle/UnicodeLowerCase.h"

namespace QN::AssetBundle::NameUtil
{

// The lower-cased name. A name that is not valid UTF-8 is kept as it is: no
// stored name is invalid, so a lookup with it finds nothing.
inline std::string ToLower(std::string_view text)
{
    auto lower = LowerCaseUtf8(text);
    return lower ? std::move(*lower) : std::string(text);
}

// The name for messages: bytes that are not valid UTF-8 and control
// characters are written as \xNN.
std::string Printable(std::string_view text);

inline std::string LastSegment(std::string_view name)
{
    const auto slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

} // namespace QN::AssetBundle::NameUtil
