#pragma once
// A component: behaviour or data attached to a GameObject, with the engine's
// lifecycle. Callbacks are called by the engine on the main thread; an
// exception thrown from one is caught, logged with the object, component type
// and callback, and the frame goes on.
//
// Order: Awake when the object is first active (also if the component is
// disabled), OnEnable when it becomes active and enabled, Start once before
// its first FixedUpdate/Update, then per frame FixedUpdate (per 0.02 s step),
// Update, LateUpdate; OnDisable when it stops being active and enabled;
// OnDestroy when destroyed (only if Awake ran).
//
// The base Update/LateUpdate/FixedUpdate mark "not overridden" so the frame
// loop skips components without them: an override must not call
// Component::Update() (and the like).
#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace Engine
{

class Collider; // engine/physics
class Component;
class FieldVisitor;
class GameObject;
class Transform;

namespace Detail
{
Component* FindComponentOn(const GameObject* gameObject, bool (*matches)(const Component*));

template <class T> bool IsA(const Component* c)
{
    return dynamic_cast<const T*>(c) != nullptr;
}
} // namespace Detail

class Component : public Object
{
public:
    Component();
    ~Component() override;

    GameObject* GetGameObject() const { return gameObject; }
    Transform* GetTransform() const;

    const std::string& Name() const override;
    void SetName(std::string value) override;
    const std::string& Tag() const; // the GameObject's

    // The behaviour flag. A Transform is always enabled.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and its GameObject active in the hierarchy (OnEnable has run).
    bool IsActiveAndEnabled() const;

    template <class T> T* GetComponent() const
    {
        return dynamic_cast<T*>(Detail::FindComponentOn(gameObject, &Detail::IsA<T>));
    }

    // Serialised fields (prefabs, cloning by Instantiate).
    virtual void Visit(FieldVisitor&) {}
    // The registered type name (ComponentRegistry), else the C++ type name.
    virtual const char* TypeName() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { state |= NoUpdate; }
    virtual void LateUpdate() { state |= NoLateUpdate; }
    virtual void FixedUpdate() { state |= NoFixedUpdate; }
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // For always-enabled components without per-frame callbacks, such as Transform.
    void MarkAlwaysEnabled()
    {
        alwaysEnabled = true;
        state |= NoUpdate | NoLateUpdate | NoFixedUpdate;
    }

private:
    friend struct Detail::Lifecycle;
    friend class GameObject;

    enum State : std::uint32_t
    {
        Awoken = 1u << 0,
        EnabledActive = 1u << 1, // OnEnable ran, OnDisable not yet
        Started = 1u << 2,
        Destroying = 1u << 3,
        NoUpdate = 1u << 4,
        NoLateUpdate = 1u << 5,
        NoFixedUpdate = 1u << 6,
        ListedUpdate = 1u << 7, // in the frame loop's Update list
        ListedLateUpdate = 1u << 8,
        ListedFixedUpdate = 1u << 9,
    };

    GameObject* gameObject = nullptr;
    std::uint32_t state = 0;
    std::size_t worldIndex = 0;
    std::size_t listIndex[3] = {0, 0, 0}; // slots in the per-frame lists
    bool enabled = true;
    bool alwaysEnabled = false;
};

// Trigger messages, sent by the physics module to every awake component of
// an active object (disabled ones too, so they can enable themselves) except
// those whose Destroy() is due this frame; exceptions are caught and logged
// like other callbacks.
void SendTriggerEnter(GameObject& target, Collider& other);
void SendTriggerExit(GameObject& target, Collider& other);

} // namespace Engine
