#pragma once
// Records (types with Visit(Engine::FieldVisitor&)) to and from compact JSON:
// members in declaration order, base members first, strings escaped,
// integers in decimal, nested records as nested objects. Reading is lenient:
// members the record lacks are ignored, missing members keep their values.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/FieldVisitor.h"

namespace QN::Network::detail
{

nlohmann::ordered_json RecordToJsonTree(const std::function<void(Engine::FieldVisitor&)>& visit);
// Throws std::runtime_error when the tree is not an object or a member has
// the wrong kind of value.
void RecordFromJsonTree(const nlohmann::ordered_json& tree,
                        const std::function<void(Engine::FieldVisitor&)>& visit);

template <Engine::Visitable T> std::string ToJson(T& record)
{
    return RecordToJsonTree([&](Engine::FieldVisitor& v) { record.Visit(v); }).dump();
}

// Parses `json` (trailing NUL characters ignored) into `record`.
template <Engine::Visitable T> void FromJson(std::string_view json, T& record)
{
    while (!json.empty() && json.back() == '\0')
        json.remove_suffix(1);
    RecordFromJsonTree(nlohmann::ordered_json::parse(json),
                       [&](Engine::FieldVisitor& v) { record.Visit(v); });
}

} // namespace QN::Network::detail
