#pragma once
// HTTP header names and values in insertion order. Adding a name that is
// already present is refused, as a duplicate key; lookups ignore the case of
// names, as HTTP does.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QN::Network
{

class HeaderMap
{
public:
    using Entry = std::pair<std::string, std::string>;

    HeaderMap() = default;
    HeaderMap(std::initializer_list<Entry> entries);

    // Throws std::invalid_argument when `name` is already present.
    void Add(std::string name, std::string value);
    // Adds or replaces.
    void Set(const std::string& name, std::string value);
    std::optional<std::string> Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name).has_value(); }

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }
    const std::vector<Entry>& Entries() const { return entries; }

    bool operator==(const HeaderMap&) const = default;

private:
    std::vector<Entry> entries;
};

} // namespace QN::Network
