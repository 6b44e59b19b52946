#pragma once
// An object in a scene: name, tag, layer, active flag, a Transform (always
// the first component) and further components.
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace Engine
{

class Scene;

class GameObject : public Object
{
public:
    // Into `scene`, by default the scene being built or else the active scene.
    static GameObject* Create(std::string name, Scene* scene = nullptr);

    ~GameObject() override;

    Transform* GetTransform() const { return transform; }

    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    int Layer() const { return layer; }
    void SetLayer(int value) { layer = value; }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);

    Scene* GetScene() const { return scene; }

    // Nullptr (logged) when this object is destroyed.
    template <class T, class... Args> T* AddComponent(Args&&... args)
    {
        static_assert(std::derived_from<T, Component>, "components derive from Engine::Component");
        static_assert(!std::same_as<T, Transform>, "every GameObject already has its Transform");
        ComponentRegistry::RememberType<T>();
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const
    {
        return dynamic_cast<T*>(Detail::FindComponentOn(this, &Detail::IsA<T>));
    }

    template <class T> std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                found.push_back(t);
        return found;
    }

    // Self first, then descendants depth-first; inactive objects only with includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        return dynamic_cast<T*>(FindInChildren(&Detail::IsA<T>, includeInactive));
    }

    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> found;
        ForEachInChildren(includeInactive,
                          [&found](Component* c)
                          {
                              if (auto* t = dynamic_cast<T*>(c))
                                  found.push_back(t);
                          });
        return found;
    }

    // Self first, then ancestors.
    template <class T> T* GetComponentInParent() const
    {
        return dynamic_cast<T*>(FindInParent(&Detail::IsA<T>));
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // First active object with that name (or root-based path "A/B") in the loaded scenes.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend struct Detail::Lifecycle;
    friend class Transform;

    GameObject(std::string name, Scene* scene);

    Component* FindInChildren(bool (*matches)(const Component*), bool includeInactive) const;
    Component* FindInParent(bool (*matches)(const Component*)) const;
    void ForEachInChildren(bool includeInactive, const std::function<void(Component*)>& visit) const;

    std::vector<std::unique_ptr<Component>> components;
    Transform* transform = nullptr;
    Scene* scene = nullptr;
    std::size_t sceneIndex = 0; // slot in the scene's object list
    std::string tag = "Untagged";
    int layer = 0;
    bool activeSelf = true;
    bool destroying = false;
};

namespace Detail
{
Component* FindFirstComponent(bool (*matches)(const Component*));
std::vector<Component*> FindAllComponents(bool (*matches)(const Component*));
} // namespace Detail

// First active-and-enabled component of type T over the loaded scenes.
template <class T> T* FindObjectOfType()
{
    return dynamic_cast<T*>(Detail::FindFirstComponent(&Detail::IsA<T>));
}

template <class T> std::vector<T*> FindObjectsOfType()
{
    std::vector<T*> found;
    for (Component* c : Detail::FindAllComponents(&Detail::IsA<T>))
        found.push_back(dynamic_cast<T*>(c));
    return found;
}

} // namespace Engine
