/*
 * Turns visitable records into ordered JSON trees and back with two visitors: a record's single
 * Visit method writes when handed a Writer and reads when handed a Reader. Both keep a stack of
 * open containers, pushed when a record or list begins and popped when it ends, so each Begin that
 * returns true needs its matching End. Inside an object, members go by name; inside an array they
 * go by position. Object references are passed over in both directions.
 */
#include "framework/network/detail/RecordJson.h"

#include <stdexcept>
#include <vector>

namespace QN::Network::detail
{

namespace
{
using Json = nlohmann::ordered_json;

// Builds the tree from the inside out. An open container lives in its own frame and reaches its
// parent only on Close, so root is complete once every begun record and list has ended.
class Writer : public Engine::FieldVisitor
{
public:
    Json root = Json::object();

    void Field(std::string_view name, bool& value) override { Put(name, value); }
    void Field(std::string_view name, int& value) override { Put(name, value); }
    void Field(std::string_view name, std::int64_t& value) override { Put(name, value); }
    void Field(std::string_view name, float& value) override { Put(name, value); }
    void Field(std::string_view name, double& value) override { Put(name, value); }
    void Field(std::string_view name, std::string& value) override { Put(name, value); }
    // A braced list made up of pairs that start with a string becomes an object in nlohmann::json,
    // so this gives {"x":1.0,"y":2.0} and not an array of arrays.
    void Field(std::string_view name, glm::vec2& v) override { Put(name, Json{{"x", v.x}, {"y", v.y}}); }
    void Field(std::string_view name, glm::vec3& v) override
    {
        Put(name, Json{{"x", v.x}, {"y", v.y}, {"z", v.z}});
    }
    void Field(std::string_view name, glm::vec4& v) override
    {
        Put(name, Json{{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
    }
    void Field(std::string_view name, glm::quat& v) override
    {
        Put(name, Json{{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
    }
    bool BeginRecord(std::string_view name) override
    {
        stack.push_back({std::string(name), Json::object()});
        return true;
    }
    void EndRecord() override { Close(); }
    // The count goes unused because the array grows with each Put until EndList.
    bool BeginList(std::string_view name, std::size_t&) override
    {
        stack.push_back({std::string(name), Json::array()});
        return true;
    }
    void EndList() override { Close(); }
    void ObjectReference(std::string_view, Engine::Object*&, const std::type_info&) override {}

private:
    struct Frame
    {
        std::string name;
        Json node;
    };
    std::vector<Frame> stack;

    // The reference may point into the stack's storage, so it must not be kept across a push or
    // pop.
    Json& Top() { return stack.empty() ? root : stack.back().node; }
    void Put(std::string_view name, Json value)
    {
        Json& top = Top();
        if (top.is_array())
            top.push_back(std::move(value));
        else
            top[std::string(name)] = std::move(value);
    }
    void Close()
    {
        // The frame has to leave the stack before Put runs, because Put writes to whatever is on
        // top and that must now be the parent.
        Frame frame = std::move(stack.back());
        stack.pop_back();
        Put(frame.name, std::move(frame.node));
    }
};

// Walks a tree it does not own: frames point at nodes of the caller's JSON, which must outlive the
// reader and stay unchanged. The root frame is never popped while Begin and End calls are
// balanced, so Next can rely on a top frame.
class Reader : public Engine::FieldVisitor
{
public:
    explicit Reader(const Json& root) { stack.push_back({&root, 0}); }

    void Field(std::string_view name, bool& value) override
    {
        // A missing member leaves the value alone, but a null is not a boolean and throws.
        // Strings, records and lists accept null.
        if (const Json* j = Next(name))
            value = Expect(*j, j->is_boolean(), name).get<bool>();
    }
    void Field(std::string_view name, int& value) override
    {
        // A number written as 3.0 is of the floating kind and is rejected here, while the float
        // and double overloads take both kinds.
        if (const Json* j = Next(name))
            value = Expect(*j, j->is_number_integer(), name).get<int>();
    }
    void Field(std::string_view name, std::int64_t& value) override
    {
        if (const Json* j = Next(name))
            value = Expect(*j, j->is_number_integer(), name).get<std::int64_t>();
    }
    void Field(std::string_view name, float& value) override
    {
        if (const Json* j = Next(name))
            value = Expect(*j, j->is_number(), name).get<float>();
    }
    void Field(std::string_view name, double& value) override
    {
        if (const Json* j = Next(name))
            value = Expect(*j, j->is_number(), name).get<double>();
    }
    void Field(std::string_view name, std::string& value) override
    {
        // Null overwrites the string with an empty one, unlike a missing member, which keeps the
        // old text.
        if (const Json* j = Next(name))
            value = j->is_null() ? std::string() : Expect(*j, j->is_string(), name).get<std::string>();
    }
    void Field(std::string_view name, glm::vec2& v) override { Vector(name, &v.x, 2); }
    void Field(std::string_view name, glm::vec3& v) override { Vector(name, &v.x, 3); }
    void Field(std::string_view name, glm::vec4& v) override { Vector(name, &v.x, 4); }
    void Field(std::string_view name, glm::quat& v) override
    {
        // Starting from the current components keeps those the JSON lacks. The array follows the
        // key order x, y, z, w, whereas the constructor below takes w first.
        float q[4] = {v.x, v.y, v.z, v.w};
        Vector(name, q, 4);
        v = glm::quat(q[3], q[0], q[1], q[2]);
    }
    bool BeginRecord(std::string_view name) override
    {
        const Json* j = Next(name);
        // Nothing is pushed on false, so an EndRecord after it would pop the parent's frame. A
        // null array element has still been consumed.
        if (j == nullptr || j->is_null())
            return false;
        Expect(*j, j->is_object(), name);
        stack.push_back({j, 0});
        return true;
    }
    void EndRecord() override { stack.pop_back(); }
    bool BeginList(std::string_view name, std::size_t& size) override
    {
        const Json* j = Next(name);
        if (j == nullptr || j->is_null())
            return false;
        Expect(*j, j->is_array(), name);
        // Tells the caller how many elements to visit; each visit then takes one through Next.
        size = j->size();
        stack.push_back({j, 0});
        return true;
    }
    void EndList() override { stack.pop_back(); }
    void ObjectReference(std::string_view, Engine::Object*&, const std::type_info&) override {}

private:
    struct Frame
    {
        const Json* node;
        std::size_t index;
    };
    std::vector<Frame> stack;

    const Json* Next(std::string_view name)
    {
        Frame& top = stack.back();
        // For [5, 7] the first call gives 5, the second 7 and a third nullptr, whatever name is
        // passed.
        if (top.node->is_array())
            return top.index < top.node->size() ? &(*top.node)[top.index++] : nullptr;
        auto it = top.node->find(std::string(name));
        return it == top.node->end() ? nullptr : &*it;
    }
    static const Json& Expect(const Json& j, bool ok, std::string_view name)
    {
        // Throwing here, ahead of the caller's get, lets the error name the member.
        if (!ok)
            throw std::runtime_error("JSON member \"" + std::string(name) +
                                     "\" has a value of the wrong kind: " + std::string(j.type_name()));
        return j;
    }
    void Vector(std::string_view name, float* out, int n)
    {
        const Json* j = Next(name);
        if (j == nullptr)
            return;
        Expect(*j, j->is_object(), name);
        static const char* keys[] = {"x", "y", "z", "w"};
        // Components are independent: {"y":2} read onto (1, 1, 1) gives (1, 2, 1).
        for (int i = 0; i < n; ++i)
            if (auto it = j->find(keys[i]); it != j->end())
                out[i] = Expect(*it, it->is_number(), keys[i]).get<float>();
    }
};
} // namespace

nlohmann::ordered_json RecordToJsonTree(const std::function<void(Engine::FieldVisitor&)>& visit)
{
    Writer writer;
    visit(writer);
    // Without the move, returning a member of a local would copy the whole tree.
    return std::move(writer.root);
}

void RecordFromJsonTree(const nlohmann::ordered_json& tree,
                        const std::function<void(Engine::FieldVisitor&)>& visit)
{
    if (!tree.is_object())
        throw std::runtime_error(std::string("JSON text is not an object but ") + tree.type_name());
    Reader reader(tree);
    // Values go straight into the record, so an exception midway leaves the members read before it
    // already changed.
    visit(reader);
}

} // namespace QN::Network::detail
