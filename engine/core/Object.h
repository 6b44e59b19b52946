#pragma once
// Base of every engine object (GameObject, Component): a name, an id, the
// destroyed flag and destroy listeners. Objects live on the main thread; the
// engine owns them (scenes own game objects, game objects own components).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Signal.h"

namespace Engine
{

class GameObject;
class Transform;

namespace Detail
{
struct Lifecycle;
}

class Object
{
public:
    using ListenerId = Signal<>::Id;

    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // A component's name is its game object's name.
    virtual const std::string& Name() const { return name; }
    virtual void SetName(std::string value) { name = std::move(value); }

    // Unique for the process; never reused.
    std::uint64_t InstanceID() const { return instanceId; }

    // True once destruction has run (OnDestroy called, listeners notified).
    // The memory of a destroyed object is released at the end of the frame
    // it was destroyed in: refer to objects across frames with WeakRef.
    bool IsDestroyed() const { return destroyed; }

    // True from a deferred Destroy() until its destruction runs, whatever the delay.
    bool IsDestroyQueued() const { return destroyQueued; }
    // True when a queued Destroy() takes effect at the end of the current
    // frame: the object is as good as gone (notifications skip it). A game
    // object's children go with it; this flag is the object's own.
    bool IsDestroyDue() const;

    // True while an object with this id exists and is not destroyed.
    static bool IsAlive(std::uint64_t instanceId);

    // Runs when the object is destroyed (a component also when its game
    // object is destroyed). Added to an already destroyed object, it runs at once.
    ListenerId AddDestroyListener(std::function<void()> listener);
    void RemoveDestroyListener(ListenerId id);

private:
    friend struct Detail::Lifecycle;

    void NotifyDestroyed();

    std::string name;
    std::uint64_t instanceId;
    bool destroyed = false;
    bool destroyQueued = false;
    float destroyDueTime = 0.f; // scaled time, while destroyQueued
    Signal<> destroyListeners;
};

// A reference that reads as nullptr once the object is destroyed (safe to
// hold across frames, unlike a raw pointer).
template <class T> class WeakRef
{
public:
    WeakRef() = default;
    WeakRef(T* object)
        : target(object)
        , id(object ? static_cast<const Object*>(object)->InstanceID() : 0)
    {
    }

    T* Get() const { return target && Object::IsAlive(id) ? target : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = WeakRef(); }

private:
    T* target = nullptr;
    std::uint64_t id = 0;
};

// Destroys a game object (with its children) or a component at the end of the
// current frame, or `delaySeconds` of scaled time later. A Transform cannot be
// destroyed on its own. Null or already destroyed objects are ignored.
void Destroy(Object* obj, float delaySeconds = 0.f);

// Destroys at once: OnDisable/OnDestroy run before this returns. The memory
// stays valid until the end of the frame so IsDestroyed() can be asked.
void DestroyImmediate(Object* obj);

// Keeps the object's root (and so the whole tree) across single scene loads.
void KeepAcrossScenes(GameObject* obj);

// Deep copy of `original` with all its components (fields copied through
// their Visit list) and children; references into the copied tree are
// remapped to the copies, references outside it are kept. With a parent the
// copy keeps the original's local placement, without one its world placement
// (in the active scene). Awake/OnEnable run once the whole copy is built.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

} // namespace Engine
