#pragma once
// Writes visited fields into a JSON object, in visiting order (declaration
// order, base fields first). Vectors and quaternions are objects with
// x, y, z, w members; floats are written in their shortest exact form.
#include "engine/core/FieldVisitor.h"

#include "engine/json/OrderedJson.h"

#include <functional>
#include <vector>

namespace Engine
{

class JsonWriteVisitor : public FieldVisitor
{
public:
    using Json = Engine::OrderedJson;
    // Writes a reference's JSON (a path within the tree being written).
    // Absent: references are written as null.
    using ReferenceWriter = std::function<Json(Object* target, const std::type_info& type)>;

    explicit JsonWriteVisitor(Json& target, ReferenceWriter references = {});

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
    // An empty optional is written as null.
    bool OptionalPresent(std::string_view name, bool present) override;

    // A float as the double with the same shortest decimal form, so 0.1f is
    // written "0.1" and reads back as the same float.
    static double FloatForJson(float value);

private:
    Json& Put(std::string_view name, Json value);

    std::vector<Json*> stack;
    ReferenceWriter references;
};

} // namespace Engine
