/*
 * Parses JSON documents into a flat list of nodes and builds live object trees from them. FromText
 * checks the whole document through ParseNode, which links nodes by index rather than by pointer.
 * InstantiateAll hands those nodes to a Builder, which first creates all components and resolves
 * their references, then creates the objects, attaches the components and fills in what could not
 * exist earlier. Errors inside a field start as JsonError and leave as AssetLoadError, gaining the
 * file, object path and component on the way.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/AssetReference.h"
#include "engine/assets/Resources.h"
#include "engine/core/ActivationBatch.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/json/JsonReadVisitor.h"
#include "engine/json/JsonUtility.h"

#include <map>
#include <typeindex>

namespace Engine
{
namespace
{
using Json = Prefab::Json;

// Deeper trees are refused rather than risking the stack of the recursive builder.
constexpr std::size_t MaxDepth = 200;

// An empty `where` is left out together with its separator, giving "file: what" instead of "file:
// where: what".
[[noreturn]] void Fail(const std::string& source, const std::string& where, const std::string& what)
{
    throw AssetLoadError(source + ": " + (where.empty() ? "" : where + ": ") + what);
}

// A node's "transform" member, read through the strict field reader.
struct TransformSpec
{
    glm::vec3 localPosition{0.f};
    // glm::quat takes w first, so this is the identity rotation.
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localEulerAngles{0.f};
    glm::vec3 localScale{1.f};
    void Visit(FieldVisitor& v)
    {
        v.Field("localPosition", localPosition);
        v.Field("localRotation", localRotation);
        v.Field("localEulerAngles", localEulerAngles);
        v.Field("localScale", localScale);
    }
};

// The strict reader of component fields, which also checks asset names.
class ComponentFieldReader : public JsonReadVisitor, public AssetReferenceChecker
{
public:
    using JsonReadVisitor::JsonReadVisitor;

    // Called from inside a component's Visit, by AssetField. The JsonError carries just the field;
    // Guard, which wraps the whole read, adds the file, object and component.
    void CheckAsset(std::string_view field, const std::string& assetName,
                    std::string (*load)(const std::string&)) override
    {
        if (assetName.empty())
            return;
        std::string error = load(assetName);
        if (!error.empty())
            throw JsonError(PathOf(field), "resource '" + assetName + "' does not load: " + error);
    }
};

enum class TargetKind
{
    GameObject,
    Transform,
    Component,
};

// Where a reference points, kept as a node index because no GameObject exists yet when references
// are resolved. Build later looks the index up in `objects`.
struct ResolvedReference
{
    std::size_t node = 0;
    TargetKind kind = TargetKind::GameObject;
};

// One component being built: its instance until attached, and the
// references its fields named, by member path.
struct BuiltComponent
{
    std::size_t node = 0;
    const Prefab::ComponentSpec* spec = nullptr;
    std::unique_ptr<Component> owned;
    // Points into `owned` until Build moves that into AddComponent, then is replaced by the
    // pointer AddComponent returns. Code that must work in both phases uses this field.
    Component* instance = nullptr;
    // A reference that is null in the JSON gets no entry, which is how the later passes know to
    // leave its field alone.
    std::map<std::string, ResolvedReference> references;
};

std::string ComponentWhere(const Prefab::Node& node, const Prefab::ComponentSpec& spec)
{
    return node.Path + ": component " + spec.Type;
}

// Carries one instantiation from specs to live objects. PrepareComponents must run before Build,
// which moves the prepared components out, so a Builder serves for one Build. It keeps a reference
// to the prefab and pointers to its specs, so the prefab must outlive it and stay unchanged.
class Builder
{
public:
    explicit Builder(const Prefab& prefab_)
        : prefab(prefab_)
    {
    }

    // Creates every component and reads its fields and references; nothing
    // exists in a scene yet, so an error here leaves no trace.
    void PrepareComponents(const std::vector<std::size_t>& subtree)
    {
        // Components are stored in the order of the subtree and, within a node, in document order.
        // FindComponent relies on this when it takes the first match.
        for (std::size_t index : subtree)
        {
            const auto& node = prefab.Nodes()[index];
            for (const auto& spec : node.Components)
            {
                BuiltComponent built;
                built.node = index;
                built.spec = &spec;
                built.owned = ComponentRegistry::Create(spec.Type);
                if (!built.owned)
                    Fail(prefab.Source(), node.Path,
                         "unknown component type '" + spec.Type + "' (not registered)");
                built.instance = built.owned.get();
                Guard(node, spec,
                      [&]
                      {
                          ComponentFieldReader reader(spec.Fields);
                          reader.SetRejectUnknownMembers(true);
                          built.instance->Visit(reader);
                          reader.Finish();
                      });
                components.push_back(std::move(built));
            }
        }
        // Resolving waits until the loop above has created every component, because a reference
        // may name a component on a later node.
        for (auto& built : components)
            ResolveReferences(built);
        for (auto& built : components)
            VerifyReferences(built);
    }

    // Creates the objects, attaches the components and fills the object and
    // transform references.
    std::vector<GameObject*> Build(const std::vector<std::size_t>& rootNodes, Scene* scene, Transform* parent)
    {
        std::vector<GameObject*> result;
        // Declared outside the try block, so it spans creating the objects, attaching components
        // and filling references, and also the clean-up in the catch block.
        ActivationBatch batch;
        try
        {
            // Sized for all nodes of the prefab, so a node index can be used directly as an index
            // here.
            objects.assign(prefab.Nodes().size(), nullptr);
            for (std::size_t root : rootNodes)
                result.push_back(BuildNode(root, scene, parent));
            // Attaching starts after the complete trees exist, so by then each built node has its
            // object in `objects`.
            for (auto& built : components)
            {
                GameObject* owner = objects.at(built.node);
                built.instance = owner->AddComponent(std::move(built.owned));
                if (!built.spec->Enabled)
                    built.instance->SetEnabled(false);
            }
            // Component references were set while resolving; GameObject and Transform references
            // had no target until now.
            for (auto& built : components)
                FillObjectReferences(built);
        }
        catch (const std::exception& e)
        {
            for (GameObject* root : result)
                DestroyImmediate(root);
            // The failure becomes an AssetLoadError, the type Instantiate catches. The place is
            // left empty because the failing step is not known here.
            Fail(prefab.Source(), {}, std::string("building the objects failed: ") + e.what());
        }
        return result;
    }

private:
    // Runs `read` and turns a JsonError, which knows just the field, into an AssetLoadError that
    // also names the file, object and component. Other exceptions pass through unchanged.
    template <class F> void Guard(const Prefab::Node& node, const Prefab::ComponentSpec& spec, F&& read)
    {
        try
        {
            read();
        }
        catch (const JsonError& e)
        {
            Fail(prefab.Source(), ComponentWhere(node, spec), e.what());
        }
    }

    // Finds a prepared component on one node, by its written type name if given, otherwise by the
    // type of the field. `type` is dereferenced when the name is empty, so it must not be null
    // then. With a name, the field's type is not compared here; VerifyReferences catches a
    // mismatch.
    const Component* FindComponent(std::size_t node, std::string_view typeName,
                                   const std::type_info* type) const
    {
        for (const auto& built : components)
        {
            if (built.node != node)
                continue;
            // The typeid comparison is exact: a field typed as a base class does not pick up a
            // derived component on its own. Such a reference has to name the component.
            if (typeName.empty() ? typeid(*built.instance) == *type : built.spec->Type == typeName)
                return built.instance;
        }
        // A field of the most general component type takes the first one.
        if (typeName.empty() && *type == typeid(Component))
            for (const auto& built : components)
                if (built.node == node)
                    return built.instance;
        return nullptr;
    }

    // Reads only the references of a built component's fields, each through `read`.
    void VisitReferences(BuiltComponent& built, const JsonReadVisitor::ReferenceReader& read)
    {
        // Runs the component's own Visit again, with `read` deciding what happens to each
        // reference. Resolving, verifying and filling are three such passes over the same JSON, so
        // a component needs no separate list of its references.
        Guard(prefab.Nodes()[built.node], *built.spec,
              [&]
              {
                  JsonReadVisitor reader(built.spec->Fields, read, JsonReadVisitor::Pass::ReferencesOnly);
                  built.instance->Visit(reader);
              });
    }

    void ResolveReferences(BuiltComponent& built)
    {
        VisitReferences(built, [&](const Json& value, Object*& target, const std::type_info& type,
                                   const std::string& path) { target = Resolve(built, value, type, path); });
    }

    // Decides what one reference points at and records it under the field's path. The value is
    // either a path such as "Root/Ball" or an object like {"path": "Root/Ball", "component": "X"}.
    // The result is the component itself, or null both for a null reference and for a GameObject
    // or Transform, which FillObjectReferences sets later.
    Object* Resolve(BuiltComponent& built, const Json& value, const std::type_info& type,
                    const std::string& path)
    {
        if (value.is_null())
            return nullptr;
        std::string objectPath;
        std::string componentName;
        if (value.is_string())
            objectPath = value.get<std::string>();
        else if (value.is_object() && value.contains("path") && value["path"].is_string())
        {
            objectPath = value["path"].get<std::string>();
            // A "component" that is not a string also falls through to the error, since its key is
            // not "path".
            for (const auto& [key, member] : value.items())
            {
                if (key == "component" && member.is_string())
                    componentName = member.get<std::string>();
                else if (key != "path")
                    throw JsonError(path, "a reference has only \"path\" and \"component\" (a string)");
            }
        }
        else
            throw JsonError(path, "expected a reference (a path, or {\"path\", \"component\"}), got " +
                                      JsonReadVisitor::TypeName(value));

        const Prefab::Node* target = prefab.FindNode(objectPath);
        if (target == nullptr)
            throw JsonError(path, "no object '" + objectPath + "' in this prefab");
        // FindNode returns a pointer into the node vector, so its distance from the start is the
        // node's index.
        std::size_t index = static_cast<std::size_t>(target - prefab.Nodes().data());

        // A bare path given to a field typed Object means the GameObject, not one of its
        // components.
        if (componentName.empty() && (type == typeid(GameObject) || type == typeid(Object)))
        {
            // The null is a placeholder: the object is created in Build, and this entry tells
            // FillObjectReferences where to find it.
            built.references[path] = {index, TargetKind::GameObject};
            return nullptr;
        }
        // Handled before the component search because Build takes the Transform from the finished
        // object, not from the prepared components.
        if ((componentName.empty() && type == typeid(Transform)) || componentName == "Transform")
        {
            built.references[path] = {index, TargetKind::Transform};
            return nullptr;
        }
        const Component* found = FindComponent(index, componentName, &type);
        if (found == nullptr)
            throw JsonError(
                path, "'" + objectPath + "' has no component " +
                          (componentName.empty() ? ComponentRegistry::DisplayName(type) : componentName));
        built.references[path] = {index, TargetKind::Component};
        // No later pass rewrites this pointer, so it depends on AddComponent attaching this very
        // instance and not a copy.
        return const_cast<Component*>(found);
    }

    // A named component whose type does not fit the field reads back as null.
    void VerifyReferences(BuiltComponent& built)
    {
        VisitReferences(
            built,
            [&](const Json& value, Object*& target, const std::type_info& type, const std::string& path)
            {
                auto it = built.references.find(path);
                // On this second visit `target` holds what the field kept from resolving.
                // GameObject and Transform references are still null at this stage by design, so
                // the kind has to be tested before a null counts as a mismatch.
                if (it != built.references.end() && it->second.kind == TargetKind::Component &&
                    target == nullptr)
                    throw JsonError(path, (value.is_object()
                                               ? "'" + value.value("path", std::string()) + "' component " +
                                                     value.value("component", std::string())
                                               : value.dump()) +
                                              " is not a " + ComponentRegistry::DisplayName(type));
            });
    }

    // Components without recorded references skip the extra visit.
    void FillObjectReferences(BuiltComponent& built)
    {
        if (built.references.empty())
            return;
        VisitReferences(built,
                        [&](const Json&, Object*& target, const std::type_info&, const std::string& path)
                        {
                            auto it = built.references.find(path);
                            if (it == built.references.end())
                                return;
                            GameObject* object = objects.at(it->second.node);
                            if (it->second.kind == TargetKind::GameObject)
                                target = object;
                            else if (it->second.kind == TargetKind::Transform)
                                target = object->GetTransform();
                        });
    }

    // Creates the object for one node, then those of its children, and records each by node index.
    // Components are not attached here; Build does that once all trees stand.
    GameObject* BuildNode(std::size_t index, Scene* scene, Transform* parent)
    {
        const auto& node = prefab.Nodes()[index];
        GameObject* object = GameObject::Create(node.Name, scene);
        objects.at(index) = object;
        if (!node.Active)
            object->SetActive(false);
        object->SetTag(node.Tag);
        object->SetLayer(node.Layer);
        Transform* transform = object->GetTransform();
        if (parent != nullptr)
            transform->SetParent(parent, false);
        // The local values are set after parenting, so they hold whatever SetParent did to the
        // transform.
        transform->SetLocalPosition(node.LocalPosition);
        transform->SetLocalRotation(node.LocalRotation);
        transform->SetLocalScale(node.LocalScale);
        // Children take the scene from the created object, not from `scene`, which is null when
        // Instantiate is called without a parent.
        for (std::size_t child : node.Children)
            BuildNode(child, object->GetScene(), transform);
        return object;
    }

    const Prefab& prefab;
    std::vector<BuiltComponent> components;
    std::vector<GameObject*> objects;
};

// Lists a node and its descendants, parents first. If node 0 has children 1 and 3, and node 1 has
// child 2, the result is 0, 1, 2, 3. The depth limit in ParseNode also bounds this recursion.
void Subtree(const Prefab& prefab, std::size_t index, std::vector<std::size_t>& out)
{
    out.push_back(index);
    for (std::size_t child : prefab.Nodes()[index].Children)
        Subtree(prefab, child, out);
}

} // namespace

Prefab::~Prefab() = default;

std::shared_ptr<Prefab> Prefab::FromFile(const std::filesystem::path& file)
{
    return FromText(Resources::ReadFile(file), file.string());
}

// Accepts two shapes: a single root object, or {"objects": [...]} with several roots. An empty
// array is valid and gives a prefab without roots, which InstantiateAll turns into an empty list
// and Instantiate refuses.
std::shared_ptr<Prefab> Prefab::FromText(std::string_view text, std::string source)
{
    std::shared_ptr<Prefab> prefab(new Prefab());
    prefab->source = std::move(source);
    Json document;
    try
    {
        document = JsonUtility::ParseObject(text);
    }
    catch (const JsonError& e)
    {
        Fail(prefab->source, {}, e.what());
    }
    if (auto objects = document.find("objects"); objects != document.end())
    {
        // The presence of "objects" alone selects this shape, so members beside it would otherwise
        // be dropped without a word.
        if (document.size() != 1)
            Fail(prefab->source, {}, "a document with \"objects\" has no other members");
        if (!objects->is_array())
            Fail(prefab->source, {},
                 "\"objects\": expected array, got " + JsonReadVisitor::TypeName(*objects));
        for (const auto& root : *objects)
            prefab->roots.push_back(prefab->ParseNode(root, -1, {}));
    }
    else
    {
        prefab->roots.push_back(prefab->ParseNode(document, -1, {}));
    }
    return prefab;
}

// Checks one node, appends it to `nodes` and then parses its children, so a parent's index is
// lower than its children's. `parent` is -1 for a root. Returns the index of the new node; a
// failure throws, and FromText then drops the partly filled prefab.
std::size_t Prefab::ParseNode(const Json& json, std::ptrdiff_t parent, const std::string& parentPath)
{
    // Used for errors before the node's own name, and with it its path, is known.
    std::string where = parentPath.empty() ? "(root object)" : parentPath + "/(child)";
    if (!json.is_object())
        Fail(source, where, "expected an object, got " + JsonReadVisitor::TypeName(json));
    auto name = json.find("name");
    if (name == json.end() || !name->is_string())
        Fail(source, where,
             "member 'name': expected string, got " +
                 (name == json.end() ? std::string("nothing") : JsonReadVisitor::TypeName(*name)));
    Node node;
    node.Name = name->get<std::string>();
    // FindNode splits paths at '/', so a name containing one could not be reached by path.
    if (node.Name.empty() || node.Name.find('/') != std::string::npos)
        Fail(source, where, "member 'name': an object name is not empty and has no '/'");
    node.Path = parentPath.empty() ? node.Name : parentPath + "/" + node.Name;
    node.Parent = parent;
    std::size_t depth = 0;
    // Counts ancestors through nodes already stored: a root has depth 0. With a limit of 200,
    // depths 0 to 199 pass and the 201st level is refused, before the recursion goes on.
    for (std::ptrdiff_t up = parent; up >= 0; up = nodes[static_cast<std::size_t>(up)].Parent)
        ++depth;
    if (depth >= MaxDepth)
        Fail(source, node.Path, "objects are nested deeper than " + std::to_string(MaxDepth) + " levels");
    // Refers into `node`, so it must not be used once the node has been moved into `nodes` below.
    const std::string& path = node.Path;

    auto expect = [&](const Json& value, bool ok, const char* member, const char* expected)
    {
        if (!ok)
            Fail(source, path,
                 std::string("member '") + member + "': expected " + expected + ", got " +
                     JsonReadVisitor::TypeName(value));
    };
    // Components and children are just noted in this loop and parsed afterwards, so the order of
    // members in the JSON does not matter.
    const Json* components = nullptr;
    const Json* children = nullptr;
    for (const auto& [key, value] : json.items())
    {
        // A null member is one not given.
        if (key == "name" || value.is_null())
            continue;
        if (key == "tag")
        {
            expect(value, value.is_string(), "tag", "string");
            node.Tag = value.get<std::string>();
        }
        else if (key == "layer")
        {
            expect(value, value.is_number_integer(), "layer", "a whole number");
            // Read as 64 bits and checked before narrowing: 4294967296 is refused here, where a
            // 32-bit int could have wrapped it to 0.
            auto layer = value.get<std::int64_t>();
            if (layer < 0 || layer > 31)
                Fail(source, path, "member 'layer': " + std::to_string(layer) + " is not a layer (0 to 31)");
            node.Layer = static_cast<int>(layer);
        }
        else if (key == "active")
        {
            expect(value, value.is_boolean(), "active", "boolean");
            node.Active = value.get<bool>();
        }
        else if (key == "transform")
        {
            expect(value, value.is_object(), "transform", "object");
            // Starts from the defaults of TransformSpec, so a transform that gives just a position
            // keeps scale 1 and no rotation.
            TransformSpec spec;
            try
            {
                JsonReadVisitor reader(value);
                reader.SetRejectUnknownMembers(true);
                spec.Visit(reader);
                reader.Finish();
            }
            catch (const JsonError& e)
            {
                Fail(source, path + ": transform", e.what());
            }
            // Tested on the JSON because `spec` cannot tell a given value from a default.
            if (value.contains("localRotation") && value.contains("localEulerAngles"))
                Fail(source, path + ": transform", "give localRotation or localEulerAngles, not both");
            node.LocalPosition = spec.localPosition;
            // Euler angles are written in degrees and glm works in radians. A quaternion is scaled
            // to unit length, so four parts of 1 (length 2) become 0.5 each.
            node.LocalRotation = value.contains("localEulerAngles")
                                     ? glm::quat(glm::radians(spec.localEulerAngles))
                                     : glm::normalize(spec.localRotation);
            node.LocalScale = spec.localScale;
        }
        else if (key == "components")
        {
            expect(value, value.is_array(), "components", "array");
            components = &value;
        }
        else if (key == "children")
        {
            expect(value, value.is_array(), "children", "array");
            children = &value;
        }
        else
            Fail(source, path, "no such member '" + key + "'");
    }

    if (components != nullptr)
    {
        for (std::size_t i = 0; i < components->size(); ++i)
        {
            const Json& c = (*components)[i];
            std::string at = path + ": components[" + std::to_string(i) + "]";
            if (!c.is_object())
                Fail(source, at, "expected an object, got " + JsonReadVisitor::TypeName(c));
            auto type = c.find("type");
            if (type == c.end() || !type->is_string())
                Fail(source, at, "member 'type': expected string");
            // The type name is taken as written; whether it is registered is found out in
            // PrepareComponents, so a prefab with an unknown component still parses.
            ComponentSpec spec;
            spec.Type = type->get<std::string>();
            // From here errors name the component's type instead of its position in the array.
            at = path + ": component " + spec.Type;
            // A component without "fields" still needs an object, because the field readers run
            // over this value in each pass.
            spec.Fields = Json::object();
            for (const auto& [key, value] : c.items())
            {
                if (key == "type" || value.is_null())
                    continue;
                if (key == "enabled")
                {
                    if (!value.is_boolean())
                        Fail(source, at,
                             "member 'enabled': expected boolean, got " + JsonReadVisitor::TypeName(value));
                    spec.Enabled = value.get<bool>();
                }
                else if (key == "fields")
                {
                    if (!value.is_object())
                        Fail(source, at,
                             "member 'fields': expected object, got " + JsonReadVisitor::TypeName(value));
                    spec.Fields = value;
                }
                else
                    Fail(source, at, "no such member '" + key + "' (fields go in \"fields\")");
            }
            node.Components.push_back(std::move(spec));
        }
    }

    std::size_t index = nodes.size();
    nodes.push_back(std::move(node));
    if (children != nullptr)
    {
        // A copy, not a reference: parsing a child appends to `nodes`, which may reallocate and
        // move this node.
        std::string myPath = nodes[index].Path;
        for (const auto& child : *children)
        {
            // The index goes into a local first for the same reason. Within one expression,
            // nodes[index].Children could be evaluated before ParseNode grows the vector, and
            // would then dangle.
            std::size_t childIndex = ParseNode(child, static_cast<std::ptrdiff_t>(index), myPath);
            nodes[index].Children.push_back(childIndex);
        }
    }
    return index;
}

// Follows a path one name at a time and returns a pointer into `nodes`, or null when a step has no
// match. There is no backtracking: with two siblings of the same name, children of the second
// cannot be reached. An empty path or a trailing '/' finds nothing, since no node has an empty
// name.
const Prefab::Node* Prefab::FindNode(std::string_view path) const
{
    // Paths run root first; the first object of a name wins, as Transform::Find does.
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    const Node* current = nullptr;
    for (std::size_t root : roots)
        if (nodes[root].Name == head)
        {
            current = &nodes[root];
            break;
        }
    while (current != nullptr && slash != std::string_view::npos)
    {
        // For "Root/Ball" the root search used "Root"; here path becomes "Ball", slash becomes
        // npos and head is "Ball", so the loop ends after this step.
        path = path.substr(slash + 1);
        slash = path.find('/');
        head = path.substr(0, slash);
        const Node* next = nullptr;
        for (std::size_t child : current->Children)
            if (nodes[child].Name == head)
            {
                next = &nodes[child];
                break;
            }
        current = next;
    }
    return current;
}

// Builds all roots and returns them in document order. Components are prepared for the whole
// prefab before the first object is created, so a bad field or reference leaves no objects behind.
// The prefab itself is not changed and can be instantiated again. Failures throw AssetLoadError.
std::vector<GameObject*> Prefab::InstantiateAll(Scene* scene, Transform* parent) const
{
    std::vector<std::size_t> all;
    for (std::size_t root : roots)
        Subtree(*this, root, all);
    Builder builder(*this);
    builder.PrepareComponents(all);
    return builder.Build(roots, scene, parent);
}

GameObject* Prefab::Instantiate(Transform* parent, std::string& error) const
{
    try
    {
        // Also guarantees that front() below has an element.
        if (roots.size() != 1)
            Fail(source, {},
                 "a template has one root object, this document has " + std::to_string(roots.size()));
        Scene* scene = parent != nullptr ? parent->GetGameObject()->GetScene() : nullptr;
        return InstantiateAll(scene, parent).front();
    }
    catch (const AssetLoadError& e)
    {
        error = e.what();
        return nullptr;
    }
}

// Same as the overload above, but a failure goes to the log and the caller just gets null.
GameObject* Prefab::Instantiate(Transform* parent) const
{
    std::string error;
    GameObject* object = Instantiate(parent, error);
    if (object == nullptr)
        Log::Write(Log::Level::Error, error);
    return object;
}

} // namespace Engine
