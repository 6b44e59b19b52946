/*
 * Builds addresses by plain text joining: one shared helper joins two parts around a delimiter,
 * and two functions append key=value pairs as a query.
 */
#include "qn/assetbundle/StringExtensions.h"

#include <stdexcept>

namespace QN::AssetBundle::StringExtensions
{
namespace
{

// One delimiter is kept or added at the seam: "a/" with "/b", "a/" with "b", and "a" with "b" all
// give "a/b". Dropping one character with substr(1) relies on a one-character delimiter, which
// both callers pass.
std::string Combine(std::string_view url, std::string_view path, std::string_view delimiter)
{
    if (url.empty() || path.empty() || delimiter.empty())
        return {};
    const bool urlEnds = url.ends_with(delimiter);
    const bool pathStarts = path.starts_with(delimiter);
    std::string result(url);
    if (urlEnds && pathStarts)
        result.append(path.substr(1));
    else if (urlEnds || pathStarts)
        result.append(path);
    else
        result.append(delimiter).append(path);
    return result;
}

} // namespace

std::string UrlCombine(std::string_view url, std::string_view path)
{
    return Combine(url, path, "/");
}

std::string PathCombine(std::string_view url, std::string_view path)
{
    return Combine(url, path, "\\");
}

std::string AddQueryString(std::string_view url, std::string_view key,
                           const std::optional<std::string>& value)
{
    if (key.empty())
        throw std::invalid_argument("key is null or empty");
    if (!value)
        throw std::invalid_argument("value");
    std::string result(url);
    result.append(url.find('?') != std::string_view::npos ? "&" : "?");
    result.append(key).append("=").append(*value);
    return result;
}

std::string
AddQueryParameter(std::string_view url,
                  const std::vector<std::pair<std::string, std::optional<std::string>>>& parameters)
{
    std::string result(url);
    for (const auto& [key, value] : parameters)
    {
        if (!value)
            continue;
        // The search covers the growing result, so the first pair added to "u" brings the "?" and
        // later ones get "&": a=1, b without a value and c=3 give "u?a=1&c=3".
        result.append(result.find('?') == std::string::npos ? "?" : "&");
        result.append(key).append("=").append(*value);
    }
    return result;
}

} // namespace QN::AssetBundle::StringExtensions
