#pragma once
// The one prefab format, for scenes, templates and stages: a JSON tree of
// objects.
//
//   { "name": "Root", "tag": "Untagged", "layer": 0, "active": true,
//     "transform": { "localPosition": [0, 1, 0], "localEulerAngles": [0, 90, 0], "localScale": [1, 1, 1] },
//     "components": [ { "type": "PlayerBall", "enabled": true,
//                       "fields": { "mass": 1.5, "hole": "Root/Hole", "settings": "PlayerBallSettings" } } ],
//     "children": [ { "name": "Hole" } ] }
//
// A document is one such object, or { "objects": [ ... ] } with several roots
// (scenes). Every member but "name" is optional: tag "Untagged", layer 0,
// active, identity transform ("localRotation" {x, y, z, w} or
// "localEulerAngles" in degrees), no components, no children.
//
// Component "fields" are read through the component's Visit list, strictly:
// a member no field reads is an error, fields not given keep their defaults.
// A reference to an object or component of the same document is its path
// from a root ("Root/Child/Grandchild"); the field's type picks the
// GameObject, its Transform or its component of that type, and
// {"path": "Root/Ball", "component": "SphereCollider"} names the component
// for fields of a base type. References resolve once every object exists.
// References to assets are resource names (AssetReference.h).
//
// Any error fails the whole load with one message naming the file, the
// object path, the component and the field; nothing is created then.
#include "engine/assets/AssetLoadError.h"

#include "engine/json/OrderedJson.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine
{

class GameObject;
class Transform;
class Scene;

class Prefab
{
public:
    using Json = Engine::OrderedJson;

    // Parses and checks the structure; throws AssetLoadError naming `source`.
    static std::shared_ptr<Prefab> FromText(std::string_view text, std::string source);
    static std::shared_ptr<Prefab> FromFile(const std::filesystem::path& file);

    ~Prefab();

    const std::string& Source() const { return source; }
    std::size_t RootCount() const { return roots.size(); }
    std::size_t ObjectCount() const { return nodes.size(); }

    // Builds the single root (a template) under `parent`, or into the active
    // scene. Nullptr on error (logged), or with the message in `error`.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    GameObject* Instantiate(Transform* parent, std::string& error) const;

    // Builds every root into `scene` (nullptr: the scene being built, else
    // the active scene). Throws AssetLoadError; on error nothing is created.
    std::vector<GameObject*> InstantiateAll(Scene* scene, Transform* parent = nullptr) const;

    struct ComponentSpec
    {
        std::string Type;
        bool Enabled = true;
        Json Fields;
    };
    struct Node
    {
        std::string Name;
        std::string Path;
        std::string Tag = "Untagged";
        int Layer = 0;
        bool Active = true;
        glm::vec3 LocalPosition{0.f};
        glm::quat LocalRotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 LocalScale{1.f};
        std::vector<ComponentSpec> Components;
        std::vector<std::size_t> Children;
        std::ptrdiff_t Parent = -1;
    };

    // Objects in depth-first order, parents before children.
    const std::vector<Node>& Nodes() const { return nodes; }
    // The object at a path from a root, nullptr when none.
    const Node* FindNode(std::string_view path) const;

private:
    Prefab() = default;
    std::size_t ParseNode(const Json& json, std::ptrdiff_t parent, const std::string& parentPath);

    std::string source;
    std::vector<Node> nodes;
    std::vector<std::size_t> roots;
};

} // namespace Engine
