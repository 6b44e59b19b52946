/*
 * Gives the request code one shared comparison, used when headers are set, looked up and sent.
 */
#pragma once
// HTTP header names compare without regard to letter case.
#include <algorithm>
#include <cctype>
#include <string_view>

namespace Engine
{

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // The size check comes first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

} // namespace Engine
