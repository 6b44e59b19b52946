/*
 * Creates game objects, attaches components to them and searches for either, within a tree, up the
 * parents or across the loaded scenes. A scene owns its objects and an object owns its components,
 * so the pointers returned here are non-owning. Changes to the active flag or the component list
 * are stored first and then handed to Lifecycle to take effect. Component searches take a plain
 * predicate function, which lets the templates in the header supply the type test and cast the
 * result.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/detail/World.h"

namespace Engine
{

using Detail::GetWorld;
using Detail::Lifecycle;

GameObject::GameObject(std::string name, Scene* owner)
    : scene(owner)
{
    Object::SetName(std::move(name));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Scene* scene)
{
    if (!scene)
        scene = Lifecycle::CreationScene();
    // The constructor is private, so make_unique cannot call it.
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* go = owned.get();
    Lifecycle::AddToScene(std::move(owned), scene);
    auto transform = std::make_unique<Transform>();
    // Set before AddComponent, so the object already has its transform while registration and
    // refresh run. Adding it here, before the caller gets the object, also makes it the first
    // component.
    go->transform = transform.get();
    go->AddComponent(std::move(transform));
    return go;
}

bool GameObject::ActiveInHierarchy() const
{
    return Lifecycle::ActiveInHierarchy(this);
}

// The descendants' effective state depends on this flag too, so the whole tree is refreshed and
// not just this object.
void GameObject::SetActive(bool value)
{
    if (activeSelf == value || IsDestroyed())
        return;
    activeSelf = value;
    Lifecycle::RefreshTree(this);
}

// Takes ownership whatever the outcome: a refused component is destroyed with the parameter, and
// the caller gets null.
Component* GameObject::AddComponent(std::unique_ptr<Component> component)
{
    if (!component)
        return nullptr;
    if (IsDestroyed())
    {
        Log::Error("Cannot add {} to '{}': the GameObject is destroyed", component->TypeName(), Name());
        return nullptr;
    }
    if (component->GetGameObject())
    {
        Log::Error("Cannot add {} to '{}': the component already belongs to '{}'", component->TypeName(),
                   Name(), component->GetGameObject()->Name());
        return nullptr;
    }
    // Stays valid if the vector grows during the calls below, because only the unique_ptrs move
    // and not the components.
    Component* raw = component.get();
    components.push_back(std::move(component));
    Lifecycle::Register(raw, this);
    Lifecycle::Refresh(raw);
    return raw;
}

// Depth-first, own components before children. Without includeInactive the search stops at an
// inactive object and skips everything below it, since nothing under an inactive parent is active
// in the hierarchy.
Component* GameObject::FindInChildren(bool (*matches)(const Component*), bool includeInactive) const
{
    if (!includeInactive && !ActiveInHierarchy())
        return nullptr;
    for (const auto& c : components)
        if (matches(c.get()))
            return c.get();
    for (std::size_t i = 0; i < transform->ChildCount(); ++i)
    {
        GameObject* child = transform->GetChild(i)->GetGameObject();
        if (Component* found = child->FindInChildren(matches, includeInactive))
            return found;
    }
    return nullptr;
}

// Same order and pruning as FindInChildren. The callback must not add or remove components on the
// object being visited, as that would invalidate the loop over its list.
void GameObject::ForEachInChildren(bool includeInactive, const std::function<void(Component*)>& visit) const
{
    if (!includeInactive && !ActiveInHierarchy())
        return;
    for (const auto& c : components)
        visit(c.get());
    for (std::size_t i = 0; i < transform->ChildCount(); ++i)
        transform->GetChild(i)->GetGameObject()->ForEachInChildren(includeInactive, visit);
}

// Starts at this object's own transform and, unlike the child searches, does not test whether the
// objects are active.
Component* GameObject::FindInParent(bool (*matches)(const Component*)) const
{
    for (Transform* t = transform; t; t = t->Parent())
        if (Component* found = Detail::FindComponentOn(t->GetGameObject(), matches))
            return found;
    return nullptr;
}

namespace
{

// Calls visit for each live object until it returns true. The kept scene comes last, so on equal
// names an object in an ordinary scene is found first. The visitor must not create objects,
// because the scene's list is being iterated.
template <class F> void ForEachLoadedObject(F&& visit)
{
    auto& w = GetWorld();
    auto scan = [&](Scene* scene)
    {
        if (!Lifecycle::IsIterable(scene))
            return false;
        // Slots can be null or hold an object already destroyed, so both are tested before the
        // visitor sees it.
        for (auto& go : Lifecycle::ObjectsOf(scene))
            if (go && !go->IsDestroyed() && visit(go.get()))
                return true;
        return false;
    };
    for (auto& scene : w.Scenes)
        if (scan(scene.get()))
            return;
    if (w.KeptScene)
        scan(w.KeptScene.get());
}

} // namespace

GameObject* GameObject::Find(std::string_view name)
{
    GameObject* result = nullptr;
    auto slash = name.find('/');
    if (slash != std::string_view::npos)
    {
        // "Root/Child/Grandchild": a root object by name, then the path below it.
        std::string_view root = name.substr(0, slash);
        // "Root/Arm/Hand" splits into "Root" and "Arm/Hand"; only the first slash counts here.
        std::string_view rest = name.substr(slash + 1);
        ForEachLoadedObject(
            [&](GameObject* go)
            {
                // Only objects without a parent qualify. If several share the root name, the scan
                // goes on until one of them has an active object at the path.
                if (go->GetTransform()->Parent() || go->Name() != root)
                    return false;
                Transform* found = go->GetTransform()->Find(rest);
                if (found && found->GetGameObject()->ActiveInHierarchy())
                    result = found->GetGameObject();
                return result != nullptr;
            });
        return result;
    }
    ForEachLoadedObject(
        [&](GameObject* go)
        {
            if (go->Name() == name && go->ActiveInHierarchy())
                result = go;
            return result != nullptr;
        });
    return result;
}

GameObject* GameObject::FindWithTag(std::string_view tag)
{
    GameObject* result = nullptr;
    ForEachLoadedObject(
        [&](GameObject* go)
        {
            if (go->Tag() == tag && go->ActiveInHierarchy())
                result = go;
            return result != nullptr;
        });
    return result;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag)
{
    std::vector<GameObject*> result;
    ForEachLoadedObject(
        [&](GameObject* go)
        {
            if (go->Tag() == tag && go->ActiveInHierarchy())
                result.push_back(go);
            // Never asks to stop, so matches from all iterable scenes are gathered.
            return false;
        });
    return result;
}

namespace Detail
{

Component* FindFirstComponent(bool (*matches)(const Component*))
{
    // The null test has to come first, since the list may have empty slots and the other tests
    // dereference the pointer.
    for (Component* c : GetWorld().Components)
        if (c && c->IsActiveAndEnabled() && Lifecycle::IsIterable(c->GetGameObject()->GetScene()) &&
            matches(c))
            return c;
    return nullptr;
}

// Collects into a separate vector, so callers can add or destroy components while walking the
// result without disturbing the world's list.
std::vector<Component*> FindAllComponents(bool (*matches)(const Component*))
{
    std::vector<Component*> found;
    for (Component* c : GetWorld().Components)
        if (c && c->IsActiveAndEnabled() && Lifecycle::IsIterable(c->GetGameObject()->GetScene()) &&
            matches(c))
            found.push_back(c);
    return found;
}

} // namespace Detail

} // namespace Engine
