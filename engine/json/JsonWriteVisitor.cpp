/*
 * Builds a JSON document from visited fields. A stack of pointers leads from the target to the
 * innermost open record or list, and Put() adds values to its top. Begin calls put an empty
 * container and push it; End calls pop it, so the two must pair up.
 */
#include "engine/json/JsonWriteVisitor.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Engine
{

JsonWriteVisitor::JsonWriteVisitor(Json& target, ReferenceWriter references_)
    : references(std::move(references_))
{
    // An object passed in keeps its members, and fields of the same name overwrite them. It must
    // outlive the visitor.
    if (!target.is_object())
        target = Json::object();
    stack.push_back(&target);
}

double JsonWriteVisitor::FloatForJson(float value)
{
    // Infinities and NaN pass through unchanged; the library prints them as null.
    if (!std::isfinite(value))
        return static_cast<double>(value);
    char buffer[32];
    // Gives the shortest digits that identify the float. A plain cast of 0.1f would print as
    // 0.10000000149011612. One byte is held back for the terminator.
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

JsonWriteVisitor::Json& JsonWriteVisitor::Put(std::string_view name, Json value)
{
    Json& top = *stack.back();
    if (top.is_array())
    {
        // List elements have no names, so `name` is unused. The returned reference holds only
        // until this container grows again.
        top.push_back(std::move(value));
        return top.back();
    }
    Json& slot = top[std::string(name)];
    slot = std::move(value);
    return slot;
}

void JsonWriteVisitor::Field(std::string_view name, bool& value)
{
    Put(name, value);
}
void JsonWriteVisitor::Field(std::string_view name, int& value)
{
    Put(name, value);
}
void JsonWriteVisitor::Field(std::string_view name, std::int64_t& value)
{
    Put(name, value);
}
void JsonWriteVisitor::Field(std::string_view name, float& value)
{
    Put(name, FloatForJson(value));
}
void JsonWriteVisitor::Field(std::string_view name, double& value)
{
    Put(name, value);
}
void JsonWriteVisitor::Field(std::string_view name, std::string& value)
{
    Put(name, value);
}

void JsonWriteVisitor::Field(std::string_view name, glm::vec2& v)
{
    // The library reads a list of pairs that start with strings as an object, not an array.
    Put(name, Json{{"x", FloatForJson(v.x)}, {"y", FloatForJson(v.y)}});
}

void JsonWriteVisitor::Field(std::string_view name, glm::vec3& v)
{
    Put(name, Json{{"x", FloatForJson(v.x)}, {"y", FloatForJson(v.y)}, {"z", FloatForJson(v.z)}});
}

void JsonWriteVisitor::Field(std::string_view name, glm::vec4& v)
{
    Put(name, Json{{"x", FloatForJson(v.x)},
                   {"y", FloatForJson(v.y)},
                   {"z", FloatForJson(v.z)},
                   {"w", FloatForJson(v.w)}});
}

void JsonWriteVisitor::Field(std::string_view name, glm::quat& q)
{
    Put(name, Json{{"x", FloatForJson(q.x)},
                   {"y", FloatForJson(q.y)},
                   {"z", FloatForJson(q.z)},
                   {"w", FloatForJson(q.w)}});
}

bool JsonWriteVisitor::BeginRecord(std::string_view name)
{
    // The pointer stays valid while the record is open, because values go only into the top
    // container and its parents do not grow.
    stack.push_back(&Put(name, Json::object()));
    return true;
}

void JsonWriteVisitor::EndRecord()
{
    stack.pop_back();
}

bool JsonWriteVisitor::BeginList(std::string_view name, std::size_t&)
{
    // Pushed even for an empty list, which is written as [].
    stack.push_back(&Put(name, Json::array()));
    return true;
}

void JsonWriteVisitor::EndList()
{
    stack.pop_back();
}

void JsonWriteVisitor::ObjectReference(std::string_view name, Object*& target, const std::type_info& type)
{
    // The member is written even without a target, so a list of references keeps its positions.
    Put(name, references && target != nullptr ? references(target, type) : Json(nullptr));
}

bool JsonWriteVisitor::OptionalPresent(std::string_view name, bool present)
{
    // For a present value nothing is put here; the value's own write does that, and putting both
    // would add two elements to a list.
    if (!present)
        Put(name, Json(nullptr));
    return present;
}

} // namespace Engine
