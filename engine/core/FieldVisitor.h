#pragma once
// Serialised fields of records and components.
//
// A record (a plain struct saved as JSON) or a component lists its serialised
// fields once, in declaration order with base-class fields first:
//
//     void Visit(Engine::FieldVisitor& v) { Base::Visit(v); v.Field("speed", speed); v.Field("items", items);
//     }
//
// The same list serves JSON writing and lenient reading, prefab loading,
// cloning by Instantiate and editor-style tools. Visitors implement the
// virtual primitives; the templates below map records, lists, enums and
// references onto them.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine
{

class Object;
class GameObject;
class Component;
class FieldVisitor;

// A type whose fields can be visited.
template <class T>
concept Visitable = requires(T& t, FieldVisitor& v)
{
    t.Visit(v);
};

class FieldVisitor
{
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, int& value) = 0;
    virtual void Field(std::string_view name, std::int64_t& value) = 0;
    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, double& value) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Field(std::string_view name, glm::vec2& value) = 0;
    virtual void Field(std::string_view name, glm::vec3& value) = 0;
    virtual void Field(std::string_view name, glm::vec4& value) = 0;
    virtual void Field(std::string_view name, glm::quat& value) = 0;

    // A nested record. Returns false when the visitor skips it (for example a
    // reader that finds no such member); then the record keeps its values.
    virtual bool BeginRecord(std::string_view name) = 0;
    virtual void EndRecord() = 0;

    // A list. `size` holds the current length; a reader sets it to the stored
    // length. Elements are then visited with an empty name, in order.
    virtual bool BeginList(std::string_view name, std::size_t& size) = 0;
    virtual void EndList() = 0;

    // A reference to an object or component inside the same tree (a prefab or
    // scene). `type` is the referenced static type; readers resolve paths and
    // check the type, cloners remap to the copy.
    virtual void ObjectReference(std::string_view name, Object*& target, const std::type_info& type) = 0;

    // Whether an optional member holds a value: `present` is its state now,
    // the result its state after the visit (a reader returns false for a
    // member stored as empty, and `present` for one not stored at all; a
    // writer stores an empty one). The default visits the state as a bool
    // field, which serves visitors that copy fields in order.
    virtual bool OptionalPresent(std::string_view name, bool present)
    {
        Field(name, present);
        return present;
    }

    template <Visitable T> void Field(std::string_view name, T& record)
    {
        if (BeginRecord(name))
        {
            record.Visit(*this);
            EndRecord();
        }
    }

    template <class E>
    requires std::is_enum_v<E>
    void Field(std::string_view name, E& value)
    {
        int raw = static_cast<int>(value);
        Field(name, raw);
        value = static_cast<E>(raw);
    }

    template <class T> void Field(std::string_view name, std::vector<T>& list)
    {
        std::size_t size = list.size();
        if (!BeginList(name, size))
            return;
        list.resize(size);
        for (auto&& element : list)
            ElementField(element);
        EndList();
    }

    // An optional member; a value is visited like a plain member of its type.
    template <class T> void Field(std::string_view name, std::optional<T>& value)
    {
        if (!OptionalPresent(name, value.has_value()))
        {
            value.reset();
            return;
        }
        if (!value)
            value.emplace();
        Field(name, *value);
    }

    template <class T>
    requires std::derived_from<T, Object>
    void Field(std::string_view name, T*& target)
    {
        Object* raw = target;
        ObjectReference(name, raw, typeid(T));
        target = dynamic_cast<T*>(raw);
    }

private:
    template <class T> void ElementField(T& element) { Field(std::string_view{}, element); }
    void ElementField(std::vector<bool>::reference element)
    {
        bool value = element;
        Field(std::string_view{}, value);
        element = value;
    }
};

} // namespace Engine
