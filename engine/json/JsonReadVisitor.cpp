/*
 * Walks a JSON document in step with the visited fields, using a stack with one frame per open
 * record or list; the top frame is where the next read looks. Scalar and vector reads go through
 * FindValue(), are checked for type and range, and only then stored. BeginRecord() and BeginList()
 * push a frame when they return true and the matching End call pops it; after a false return there
 * is nothing to pop. For strict reading, SetRejectUnknownMembers() has to come before the first
 * field, because names are noted only while it is on.
 */
#include "engine/json/JsonReadVisitor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Engine
{

JsonReadVisitor::JsonReadVisitor(const Json& source, ReferenceReader references_, Pass pass_)
    : references(std::move(references_))
    , pass(pass_)
{
    // The bottom frame has an empty path, so top-level members are named without a leading dot.
    // Frames hold bare pointers into the document, which must outlive the visitor and stay
    // unchanged while it is read.
    stack.push_back(Frame{&source, {}});
}

std::string JsonReadVisitor::TypeName(const Json& value)
{
    switch (value.type())
    {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "number";
    case Json::value_t::string:
        return "string";
    case Json::value_t::array:
        return "array";
    case Json::value_t::object:
        return "object";
    default:
        // Also reached by the library's discarded value.
        return "binary";
    }
}

JsonReadVisitor::Member JsonReadVisitor::Find(std::string_view name)
{
    Frame& top = stack.back();
    if (top.value->is_array())
    {
        // Elements go by position and `name` is ignored. The cursor moves even past the end: a
        // third read from "items": [4, 5] finds no value but still gets the path "items[2]".
        std::size_t index = top.nextIndex++;
        Member member{nullptr, top.path + "[" + std::to_string(index) + "]"};
        if (index < top.value->size())
            member.value = &(*top.value)[index];
        return member;
    }
    std::string path = top.path.empty() ? std::string(name) : top.path + "." + std::string(name);
    if (!top.value->is_object())
        return Member{nullptr, std::move(path)};
    auto it = top.value->find(name);
    // Noted whatever the value is, so a null member still counts as known.
    if (rejectUnknown)
        top.seen.emplace_back(name);
    return Member{it == top.value->end() ? nullptr : &*it, std::move(path)};
}

JsonReadVisitor::Member JsonReadVisitor::FindValue(std::string_view name)
{
    Member member = Find(name);
    if (member.value != nullptr && member.value->is_null())
        member.value = nullptr;
    return member;
}

bool JsonReadVisitor::OptionalPresent(std::string_view name, bool present)
{
    // Only peeks at a list element: when the answer is true, the element's own read moves the
    // cursor.
    Frame& top = stack.back();
    const Json* value = nullptr;
    if (top.value->is_array())
    {
        if (top.nextIndex < top.value->size())
            value = &(*top.value)[top.nextIndex];
    }
    else if (top.value->is_object())
    {
        // The read of a null member is skipped, so without this note CheckUnknown() would report
        // it.
        if (rejectUnknown)
            top.seen.emplace_back(name);
        if (auto it = top.value->find(name); it != top.value->end())
            value = &*it;
    }
    // With no value in the JSON the optional stays as it is. The references pass also leaves it
    // alone, even where the JSON has null, as it must not change values.
    const bool keep = value == nullptr || pass == Pass::ReferencesOnly ? present : !value->is_null();
    // The element's read is skipped: step past it as that read would have.
    if (!keep && top.value->is_array())
        ++top.nextIndex;
    return keep;
}

std::string JsonReadVisitor::PathOf(std::string_view name) const
{
    const Frame& top = stack.back();
    // Find() has already moved the cursor on, so the element just read is one back: after element
    // 2, nextIndex is 3 and the path ends in [2].
    if (top.value->is_array())
        return top.path + "[" + std::to_string(top.nextIndex == 0 ? 0 : top.nextIndex - 1) + "]";
    return top.path.empty() ? std::string(name) : top.path + "." + std::string(name);
}

void JsonReadVisitor::CheckUnknown(const Frame& frame) const
{
    if (!rejectUnknown || !frame.value->is_object())
        return;
    for (const auto& [key, value] : frame.value->items())
    {
        bool known = false;
        for (const std::string& seen : frame.seen)
            known = known || seen == key;
        if (!known)
            throw JsonError(frame.path.empty() ? key : frame.path + "." + key, "no such field");
    }
}

void JsonReadVisitor::Finish()
{
    // Nested records are checked as they end, but the bottom frame has no EndRecord(), so call
    // this after the last field.
    CheckUnknown(stack.front());
}

void JsonReadVisitor::Mismatch(const Member& member, std::string_view expected)
{
    // `member.value` must not be null here, as its type goes into the message.
    throw JsonError(member.path, "expected " + std::string(expected) + ", got " + TypeName(*member.value));
}

void JsonReadVisitor::Field(std::string_view name, bool& value)
{
    // The lookup has to run in the references pass too: it moves the list cursor and notes the
    // name, even though the value is then skipped. The other value fields keep the same order.
    Member m = FindValue(name);
    if (m.value == nullptr || pass == Pass::ReferencesOnly)
        return;
    if (!m.value->is_boolean())
        Mismatch(m, "boolean");
    value = m.value->get<bool>();
}

namespace
{
template <class I> I ReadInteger(const Engine::OrderedJson& json, const std::string& path)
{
    if (json.is_number_unsigned())
    {
        auto v = json.get<std::uint64_t>();
        // Compared as unsigned, so a number above the signed 64-bit range is refused instead of
        // wrapping to a negative one.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
            throw JsonError(path, "number " + std::to_string(v) + " is out of range");
        return static_cast<I>(v);
    }
    if (json.is_number_integer())
    {
        auto v = json.get<std::int64_t>();
        if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max())
            throw JsonError(path, "number " + std::to_string(v) + " is out of range");
        return static_cast<I>(v);
    }
    // A whole number written with a fraction part (3.0) is accepted. The
    // range is [min, -min): both bounds are exact powers of two, whereas max
    // as a double rounds up to 2^63 for 64 bits and would let 2^63 through.
    static_assert(std::is_signed_v<I>);
    const double lowest = static_cast<double>(std::numeric_limits<I>::min());
    double d = json.get<double>();
    if (std::trunc(d) != d)
        throw JsonError(path, "expected a whole number, got " + json.dump());
    // For int the bounds are -2147483648 and 2147483648, so 2147483647.0 passes and 2147483648.0
    // is refused.
    if (!(d >= lowest && d < -lowest))
        throw JsonError(path, "number " + json.dump() + " is out of range");
    return static_cast<I>(d);
}
} // namespace

void JsonReadVisitor::Field(std::string_view name, int& value)
{
    Member m = FindValue(name);
    if (m.value == nullptr || pass == Pass::ReferencesOnly)
        return;
    if (!m.value->is_number())
        Mismatch(m, "number");
    value = ReadInteger<int>(*m.value, m.path);
}

void JsonReadVisitor::Field(std::string_view name, std::int64_t& value)
{
    Member m = FindValue(name);
    if (m.value == nullptr || pass == Pass::ReferencesOnly)
        return;
    if (!m.value->is_number())
        Mismatch(m, "number");
    value = ReadInteger<std::int64_t>(*m.value, m.path);
}

namespace
{
float ReadFloat(const Engine::OrderedJson& json, const std::string& path)
{
    double d = json.get<double>();
    // Tested before narrowing, because converting a double outside the float range is undefined;
    // 1e39 is refused here.
    if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw JsonError(path, "number " + json.dump() + " is out of range");
    return static_cast<float>(d);
}
} // namespace

void JsonReadVisitor::Field(std::string_view name, float& value)
{
    Member m = FindValue(name);
    if (m.value == nullptr || pass == Pass::ReferencesOnly)
        return;
    if (!m.value->is_number())
        Mismatch(m, "number");
    value = ReadFloat(*m.value, m.path);
}

void JsonReadVisitor::Field(std::string_view name, double& value)
{
    Member m = FindValue(name);
    if (m.value == nullptr || pass == Pass::ReferencesOnly)
        return;
    if (!m.value->is_number())
        Mismatch(m, "number");
    value = m.value->get<double>();
}

void JsonReadVisitor::Field(std::string_view name, std::string& value)
{
    Member m = FindValue(name);
    if (m.value == nullptr || pass == Pass::ReferencesOnly)
        return;
    if (!m.value->is_string())
        Mismatch(m, "string");
    value = m.value->get<std::string>();
}

template <std::size_t N>
void JsonReadVisitor::ReadFloats(std::string_view name, float* components, const char* const* names,
                                 std::string_view expected)
{
    Member m = FindValue(name);
    if (m.value == nullptr || pass == Pass::ReferencesOnly)
        return;
    // Components are gathered in a copy, so an error in the third leaves the caller's first two
    // untouched. The copy starts from the present values, which missing or null components keep:
    // [1, null, 3] read over (5, 6, 7) gives (1, 6, 3).
    float read[N];
    for (std::size_t i = 0; i < N; ++i)
        read[i] = components[i];
    if (m.value->is_object())
    {
        // No frame is pushed for a vector, so its names are checked here. Only the first N count:
        // "z" is unknown in a two-component vector.
        if (rejectUnknown)
            for (const auto& [key, component] : m.value->items())
                if (std::find(names, names + N, key) == names + N)
                    throw JsonError(m.path + "." + key, "no such field");
        for (std::size_t i = 0; i < N; ++i)
        {
            auto it = m.value->find(names[i]);
            if (it == m.value->end() || it->is_null())
                continue;
            if (!it->is_number())
                Mismatch(Member{&*it, m.path + "." + names[i]}, "number");
            read[i] = ReadFloat(*it, m.path + "." + names[i]);
        }
    }
    else if (m.value->is_array())
    {
        if (m.value->size() != N)
            throw JsonError(m.path, "expected " + std::string(expected) + ", got an array of " +
                                        std::to_string(m.value->size()) + " values");
        for (std::size_t i = 0; i < N; ++i)
        {
            const Json& element = (*m.value)[i];
            if (element.is_null())
                continue;
            if (!element.is_number())
                Mismatch(Member{&element, m.path + "[" + std::to_string(i) + "]"}, "number");
            read[i] = ReadFloat(element, m.path + "[" + std::to_string(i) + "]");
        }
    }
    else
    {
        Mismatch(m, expected);
    }
    for (std::size_t i = 0; i < N; ++i)
        components[i] = read[i];
}

namespace
{
const char* const XYZW[] = {"x", "y", "z", "w"};
}

void JsonReadVisitor::Field(std::string_view name, glm::vec2& value)
{
    ReadFloats<2>(name, &value.x, XYZW, "a vector {x, y}");
}

void JsonReadVisitor::Field(std::string_view name, glm::vec3& value)
{
    ReadFloats<3>(name, &value.x, XYZW, "a vector {x, y, z}");
}

void JsonReadVisitor::Field(std::string_view name, glm::vec4& value)
{
    ReadFloats<4>(name, &value.x, XYZW, "a vector {x, y, z, w}");
}

void JsonReadVisitor::Field(std::string_view name, glm::quat& value)
{
    // The quaternion's memory order need not be x, y, z, w, so the components pass through a local
    // array in the order ReadFloats() expects. The constructor below takes w first.
    float xyzw[4] = {value.x, value.y, value.z, value.w};
    ReadFloats<4>(name, xyzw, XYZW, "a quaternion {x, y, z, w}");
    value = glm::quat(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
}

bool JsonReadVisitor::BeginRecord(std::string_view name)
{
    // Runs in the references pass as well, since references may lie inside nested records.
    Member m = Find(name);
    if (m.value == nullptr || m.value->is_null())
        return false;
    if (!m.value->is_object())
        Mismatch(m, "object");
    stack.push_back(Frame{m.value, std::move(m.path)});
    return true;
}

void JsonReadVisitor::EndRecord()
{
    // The check needs the names noted in this frame, so it comes before the pop.
    CheckUnknown(stack.back());
    stack.pop_back();
}

bool JsonReadVisitor::BeginList(std::string_view name, std::size_t& size)
{
    Member m = Find(name);
    if (m.value == nullptr || m.value->is_null())
        return false;
    if (!m.value->is_array())
        Mismatch(m, "array");
    // Set only on success; after a false return the caller's size is unchanged.
    size = m.value->size();
    stack.push_back(Frame{m.value, std::move(m.path)});
    return true;
}

void JsonReadVisitor::EndList()
{
    stack.pop_back();
}

void JsonReadVisitor::ObjectReference(std::string_view name, Object*& target, const std::type_info& type)
{
    // Find() instead of FindValue() lets an explicit null reach the reader, while a missing member
    // leaves the target as it is.
    Member m = Find(name);
    if (m.value != nullptr && references)
        references(*m.value, target, type, m.path);
}

} // namespace Engine
