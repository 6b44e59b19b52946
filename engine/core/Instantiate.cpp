// Instantiate: deep copy of a GameObject tree. Components are created by type
// (ComponentRegistry) and their fields copied through their Visit list: a
// recorder reads the original's fields in order, a player writes them into the
// copy, remapping references into the copied tree.
#include <exception>
#include <unordered_map>
#include <variant>

#include "engine/core/ActivationBatch.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/detail/World.h"

namespace Engine
{
namespace
{

// A type of its own, so that in the variant a list length cannot be taken for a number field.
struct ListSize
{
    std::size_t Size;
};

// Holds the pointer as found in the original, null included; it is translated only on playback.
struct Reference
{
    Object* Target;
};

using Value = std::variant<bool, int, std::int64_t, float, double, std::string, glm::vec2, glm::vec3,
                           glm::vec4, glm::quat, ListSize, Reference>;

// Flattens a component's fields into one sequence. Names are dropped and records leave no marker,
// so position is the only key: an int 3 followed by a list of two floats becomes int, ListSize 2,
// float, float. Enums arrive as int, and an optional as a bool followed by its value if there is
// one.
class FieldRecorder final : public FieldVisitor
{
public:
    std::vector<Value> Values;

    void Field(std::string_view, bool& v) override { Values.emplace_back(v); }
    void Field(std::string_view, int& v) override { Values.emplace_back(v); }
    void Field(std::string_view, std::int64_t& v) override { Values.emplace_back(v); }
    void Field(std::string_view, float& v) override { Values.emplace_back(v); }
    void Field(std::string_view, double& v) override { Values.emplace_back(v); }
    void Field(std::string_view, std::string& v) override { Values.emplace_back(v); }
    void Field(std::string_view, glm::vec2& v) override { Values.emplace_back(v); }
    void Field(std::string_view, glm::vec3& v) override { Values.emplace_back(v); }
    void Field(std::string_view, glm::vec4& v) override { Values.emplace_back(v); }
    void Field(std::string_view, glm::quat& v) override { Values.emplace_back(v); }
    bool BeginRecord(std::string_view) override { return true; }
    void EndRecord() override {}
    bool BeginList(std::string_view, std::size_t& size) override
    {
        Values.emplace_back(ListSize{size});
        return true;
    }
    void EndList() override {}
    void ObjectReference(std::string_view, Object*& target, const std::type_info&) override
    {
        Values.emplace_back(Reference{target});
    }
    using FieldVisitor::Field;
};

// Writes a recorded sequence into another component of the same type by visiting its fields in the
// same order. It holds references to the values and the map, so both must outlive it.
class FieldPlayer final : public FieldVisitor
{
public:
    FieldPlayer(const std::vector<Value>& values, const std::unordered_map<const Object*, Object*>& remap)
        : values(values)
        , remap(remap)
    {
    }

    // Set once a field finds no value or one of another type, and never cleared; the field itself
    // then keeps what it had.
    bool Mismatch = false;

    void Field(std::string_view, bool& v) override { Take(v); }
    void Field(std::string_view, int& v) override { Take(v); }
    void Field(std::string_view, std::int64_t& v) override { Take(v); }
    void Field(std::string_view, float& v) override { Take(v); }
    void Field(std::string_view, double& v) override { Take(v); }
    void Field(std::string_view, std::string& v) override { Take(v); }
    void Field(std::string_view, glm::vec2& v) override { Take(v); }
    void Field(std::string_view, glm::vec3& v) override { Take(v); }
    void Field(std::string_view, glm::vec4& v) override { Take(v); }
    void Field(std::string_view, glm::quat& v) override { Take(v); }
    bool BeginRecord(std::string_view) override { return true; }
    void EndRecord() override {}
    // The size comes in as the copy's own length and goes out as the recorded one, to which the
    // base template resizes the list before visiting its elements. On a mismatch the list keeps
    // its length.
    bool BeginList(std::string_view, std::size_t& size) override
    {
        ListSize stored{size};
        Take(stored);
        size = stored.Size;
        return true;
    }
    void EndList() override {}
    void ObjectReference(std::string_view, Object*& target, const std::type_info&) override
    {
        Reference stored{target};
        Take(stored);
        // A target inside the copied tree is swapped for its copy. One outside it, such as a
        // shared manager object, is not in the map and stays as it is, and so does null.
        auto found = remap.find(stored.Target);
        target = found != remap.end() ? found->second : stored.Target;
    }
    using FieldVisitor::Field;

private:
    template <class T> void Take(T& out)
    {
        if (position < values.size() && std::holds_alternative<T>(values[position]))
            out = std::get<T>(values[position]);
        else
            Mismatch = true;
        // Advances on a mismatch as well, so one bad field does not shift the rest: with int,
        // float recorded and bool, float requested, the float still arrives.
        ++position;
    }

    const std::vector<Value>& values;
    const std::unordered_map<const Object*, Object*>& remap;
    std::size_t position = 0;
};

// Copies in two passes: CopyTree builds all objects and components and fills Remap, then
// CopyFields transfers the values. Merging the passes would break references to components further
// down the tree, whose copies would not exist yet.
struct Copier
{
    Scene* Target;
    std::unordered_map<const Object*, Object*> Remap;
    // Original first, copy second, in the order the copies were made.
    std::vector<std::pair<Component*, Component*>> Pairs;

    GameObject* CopyTree(const GameObject& source, Transform* parent)
    {
        GameObject* copy = GameObject::Create(source.Name(), Target);
        copy->SetTag(source.Tag());
        copy->SetLayer(source.Layer());
        copy->SetActive(source.ActiveSelf());
        // The object and its transform are entered separately, because a field may refer to either
        // one.
        Remap[&source] = copy;
        Remap[source.GetTransform()] = copy->GetTransform();
        Pairs.emplace_back(source.GetTransform(), copy->GetTransform());
        for (const auto& component : source.Components())
        {
            // GameObject::Create has already given the copy its transform, which was paired above,
            // so only the other components are made here.
            if (component.get() == source.GetTransform() || component->IsDestroyed())
                continue;
            auto made = ComponentRegistry::CreateLike(*component);
            if (!made)
            {
                Log::Error(
                    "Instantiate '{}': component {} is not copied, its type has no factory (register it "
                    "with ComponentRegistry)",
                    source.Name(), component->TypeName());
                continue;
            }
            // Set before AddComponent, so the refresh done there already sees the final enabled
            // state.
            made->SetEnabled(component->Enabled());
            Component* added = copy->AddComponent(std::move(made));
            Remap[component.get()] = added;
            Pairs.emplace_back(component.get(), added);
        }
        // The root comes in with a null parent and is attached by Instantiate later. If the target
        // parent were the original itself, attaching the root now would add the copy to the
        // children about to be walked, and it would be copied in turn.
        if (parent)
            copy->GetTransform()->SetParent(parent, false);
        Transform* from = source.GetTransform();
        for (std::size_t i = 0; i < from->ChildCount(); ++i)
            CopyTree(*from->GetChild(i)->GetGameObject(), copy->GetTransform());
        return copy;
    }

    void CopyFields()
    {
        for (auto [from, to] : Pairs)
        {
            // Caught per component, so one that throws keeps whatever was written so far and the
            // remaining pairs are still copied.
            try
            {
                FieldRecorder recorder;
                // Recording only reads: Visit takes non-const fields for the readers' sake.
                const_cast<Component*>(from)->Visit(recorder);
                FieldPlayer player(recorder.Values, Remap);
                to->Visit(player);
                if (player.Mismatch)
                    Log::Error("Instantiate '{}': the fields of {} did not copy cleanly (Visit lists differ)",
                               from->Name(), from->TypeName());
            }
            catch (const std::exception& e)
            {
                Log::Error("Instantiate '{}': copying the fields of {} threw: {}", from->Name(),
                           from->TypeName(), e.what());
            }
        }
    }
};

} // namespace

// Returns null, with an error logged, if the original or the given parent is destroyed. Otherwise
// it builds the tree, fills in the fields and only then names and places the root. Components that
// could not be created or copied are logged, and the call still returns the root.
GameObject* Instantiate(const GameObject& original, Transform* parent)
{
    if (original.IsDestroyed())
    {
        Log::Error("Instantiate: '{}' is destroyed", original.Name());
        return nullptr;
    }
    if (parent && (parent->IsDestroyed() || parent->GetGameObject()->IsDestroyed()))
    {
        Log::Error("Instantiate '{}': the parent is destroyed", original.Name());
        return nullptr;
    }
    // Declared before the copier and held to the end of the function, so its destructor runs only
    // after the fields, name and placement of the copy are set.
    ActivationBatch batch;
    // With a parent, the copies are created directly in that parent's scene.
    Copier copier{parent ? parent->GetGameObject()->GetScene() : Detail::Lifecycle::CreationScene(), {}, {}};
    GameObject* root = copier.CopyTree(original, nullptr);
    copier.CopyFields();
    // Only the root gets the suffix: "Enemy" with a child "Gun" becomes "Enemy(Clone)" with a
    // child "Gun".
    root->SetName(original.Name() + "(Clone)");
    Transform* t = root->GetTransform();
    if (parent)
    {
        t->SetParent(parent, false);
    }
    else
    {
        // The copy is a root here even if the original has a parent, so position and rotation are
        // set from the original after the field copy. Scale is not set again.
        t->SetPosition(original.GetTransform()->Position());
        t->SetRotation(original.GetTransform()->Rotation());
    }
    return root;
}

} // namespace Engine
