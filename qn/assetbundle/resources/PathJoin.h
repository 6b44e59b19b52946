#pragma once
// Joining a root folder and a name with "/": no separator when the root is
// empty or already ends with one; a name starting with "/" replaces the root.
#include <string>
#include <string_view>

namespace QN::AssetBundle::PathJoin
{

inline std::string Join(std::string_view root, std::string_view name)
{
    if (name.starts_with('/') || root.empty())
        return std::string(name);
    if (root.ends_with('/'))
        return std::string(root) + std::string(name);
    return std::string(root) + "/" + std::string(name);
}

// root without trailing "/", one "/", name without leading "/".
inline std::string JoinTrimmed(std::string_view root, std::string_view name)
{
    while (root.ends_with('/'))
        root.remove_suffix(1);
    while (name.starts_with('/'))
        name.remove_prefix(1);
    return std::string(root) + "/" + std::string(name);
}

} // namespace QN::AssetBundle::PathJoin
