#pragma once
// JSON text of plain records (structs with a Visit field list):
//
//   std::string text = Engine::JsonUtility::ToJson(record);   // compact, declaration order
//   auto copy = Engine::JsonUtility::FromJson<Record>(text);
//   Engine::JsonUtility::FromJsonOverwrite(text, record);
//
// Reading is lenient (see JsonReadVisitor.h): unknown members are ignored,
// missing members keep their defaults, and NUL characters (and white space)
// after the closing brace are ignored, as left by zero-padded decryption.
// Malformed text or a member of the wrong type throws JsonError; on an error
// FromJsonOverwrite leaves the record as it was. Object references are not
// part of plain records: they are written as null and not read.
#include "engine/core/FieldVisitor.h"
#include "engine/json/JsonError.h"
#include "engine/json/JsonReadVisitor.h"
#include "engine/json/JsonWriteVisitor.h"

#include "engine/json/OrderedJson.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine::JsonUtility
{

using Json = Engine::OrderedJson;

// Objects and arrays nested deeper than this are refused when text is
// parsed: copying, printing and comparing documents recurse once per level,
// so an outside document may not choose the depth. Real documents stay far
// below it (prefabs, the deepest, stop at 200 objects, about 400 levels).
inline constexpr std::size_t MaxNesting = 1000;

// Throws JsonError when `text` nests objects and arrays deeper than
// MaxNesting; a linear scan for readers that parse with their own JSON type.
void CheckNesting(std::string_view text);

// Parses a JSON document, ignoring NUL characters and white space after it.
// Throws JsonError with the parser's position on malformed text and on text
// nested deeper than MaxNesting.
Json Parse(std::string_view text);
// Parses a document that must be an object (a record).
Json ParseObject(std::string_view text);
std::string Dump(const Json& json, bool prettyPrint = false);

template <Visitable T> Json ToJsonValue(const T& record)
{
    Json json = Json::object();
    JsonWriteVisitor writer(json);
    // Writing visits fields without changing them.
    const_cast<T&>(record).Visit(writer);
    return json;
}

template <Visitable T> std::string ToJson(const T& record, bool prettyPrint = false)
{
    return Dump(ToJsonValue(record), prettyPrint);
}

template <Visitable T> void FromJsonValueOverwrite(const Json& json, T& record)
{
    if (!json.is_object())
        throw JsonError({}, "expected a JSON object, got " + JsonReadVisitor::TypeName(json));
    if constexpr (std::is_copy_constructible_v<T> && std::is_move_assignable_v<T>)
    {
        T copy = record;
        JsonReadVisitor reader(json);
        copy.Visit(reader);
        record = std::move(copy);
    }
    else
    {
        JsonReadVisitor reader(json);
        record.Visit(reader);
    }
}

template <Visitable T> void FromJsonOverwrite(std::string_view text, T& record)
{
    FromJsonValueOverwrite(ParseObject(text), record);
}

template <Visitable T> T FromJson(std::string_view text)
{
    T record{};
    Json json = ParseObject(text);
    JsonReadVisitor reader(json);
    record.Visit(reader);
    return record;
}

} // namespace Engine::JsonUtility
