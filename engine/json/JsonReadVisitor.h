#pragma once
// Reads visited fields from a JSON object, leniently: members the record
// does not have are ignored, fields the JSON does not have keep their values,
// and a null member reads as a missing one (outside writers put null for
// "not set"), so its field keeps its value too; an optional field reads null
// as empty. A member of the wrong type throws JsonError naming the member
// path ("stats.mass", "items[2]").
//
// Vectors and quaternions are read from objects with x, y, z, w members
// (missing components keep their values) or from arrays of numbers.
#include "engine/core/FieldVisitor.h"
#include "engine/json/JsonError.h"

#include "engine/json/OrderedJson.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine
{

class JsonReadVisitor : public FieldVisitor
{
public:
    using Json = Engine::OrderedJson;
    // Reads one reference member: its JSON, the slot, the referenced type and
    // the member path (for errors). Absent: references keep their values.
    using ReferenceReader = std::function<void(const Json& value, Object*& target, const std::type_info& type,
                                               const std::string& path)>;

    enum class Pass
    {
        // Values, leaving references to a reader if one is given.
        Values,
        // Only references; values are not touched. Prefabs read references
        // in a second pass, once every object of the tree exists.
        ReferencesOnly,
    };

    explicit JsonReadVisitor(const Json& source, ReferenceReader references = {}, Pass pass = Pass::Values);

    // Strict reading (prefabs): a member that no visited field reads is an
    // error ("no such field"), so a misspelt field name fails the load.
    // Checked at the end of each record and by Finish() for the top level.
    void SetRejectUnknownMembers(bool reject) { rejectUnknown = reject; }
    void Finish();

    using FieldVisitor::Field;
    void Field(std::string_view name, bool& value) override;
    void Field(std::string_view name, int& value) override;
    void Field(std::string_view name, std::int64_t& value) override;
    void Field(std::string_view name, float& value) override;
    void Field(std::string_view name, double& value) override;
    void Field(std::string_view name, std::string& value) override;
    void Field(std::string_view name, glm::vec2& value) override;
    void Field(std::string_view name, glm::vec3& value) override;
    void Field(std::string_view name, glm::vec4& value) override;
    void Field(std::string_view name, glm::quat& value) override;
    bool BeginRecord(std::string_view name) override;
    void EndRecord() override;
    bool BeginList(std::string_view name, std::size_t& size) override;
    void EndList() override;
    void ObjectReference(std::string_view name, Object*& target, const std::type_info& type) override;
    bool OptionalPresent(std::string_view name, bool present) override;

    // The path of the member just read under `name` (for messages of
    // callers that read a field through a primitive, e.g. asset names).
    std::string PathOf(std::string_view name) const;

    // The JSON type name used in messages: "number", "string", "object", …
    static std::string TypeName(const Json& value);

private:
    struct Frame
    {
        const Json* value;
        std::string path;
        std::size_t nextIndex = 0;
        std::vector<std::string> seen;
    };
    struct Member
    {
        const Json* value = nullptr;
        std::string path;
    };

    Member Find(std::string_view name);
    // Find for plain values: a null member is no member.
    Member FindValue(std::string_view name);
    void CheckUnknown(const Frame& frame) const;
    [[noreturn]] static void Mismatch(const Member& member, std::string_view expected);
    template <std::size_t N>
    void ReadFloats(std::string_view name, float* components, const char* const* names,
                    std::string_view expected);

    std::vector<Frame> stack;
    ReferenceReader references;
    Pass pass;
    bool rejectUnknown = false;
};

} // namespace Engine
