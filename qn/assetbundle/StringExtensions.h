#pragma once
// Joining addresses and adding query strings; nothing is escaped.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QN::AssetBundle::StringExtensions
{

// Joined with one "/"; empty when either part is empty.
std::string UrlCombine(std::string_view url, std::string_view path);
// Joined with one "\".
std::string PathCombine(std::string_view url, std::string_view path);
// url + ("&" or "?") + key=value. Throws std::invalid_argument "key is null or empty"
// for an empty key; a missing value is std::invalid_argument naming "value".
std::string AddQueryString(std::string_view url, std::string_view key,
                           const std::optional<std::string>& value);
// Every pair with a value, in order, each joined by "?" (first) or "&".
std::string
AddQueryParameter(std::string_view url,
                  const std::vector<std::pair<std::string, std::optional<std::string>>>& parameters);

} // namespace QN::AssetBundle::StringExtensions
