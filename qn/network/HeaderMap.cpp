/*
 * Keeps headers in a vector and scans it linearly, which preserves insertion order. Add and Set
 * compare names exactly, so "hash" and "Hash" can stand side by side as two entries. Find bridges
 * the difference by falling back to a comparison without case.
 */
#include "qn/network/HeaderMap.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace QN::Network
{

namespace
{
bool SameName(std::string_view a, std::string_view b)
{
    // The sizes must match first, because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // std::tolower is undefined for negative values,
                                                  // which a plain char above 127 may have.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}
} // namespace

HeaderMap::HeaderMap(std::initializer_list<Entry> list)
{
    for (const auto& [name, value] : list)
        Add(name, value);
}

void HeaderMap::Add(std::string name, std::string value)
{
    for (const auto& entry : entries)
        if (entry.first == name)
            throw std::invalid_argument("An item with the same key has already been added. Key: " + name);
    entries.emplace_back(std::move(name), std::move(value));
}

void HeaderMap::Set(const std::string& name, std::string value)
{
    for (auto& entry : entries)
        if (entry.first == name)
        {
            entry.second = std::move(value);
            return;
        }
    entries.emplace_back(name, std::move(value));
}

std::optional<std::string> HeaderMap::Find(std::string_view name) const
{
    for (const auto& entry : entries)
        if (entry.first == name)
            return entry.second;
    // Runs only after the exact pass failed, so an exact match wins even over an earlier entry
    // that differs in case.
    for (const auto& entry : entries)
        if (SameName(entry.first, name))
            return entry.second;
    return std::nullopt;
}

} // namespace QN::Network
