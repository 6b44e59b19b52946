/*
 * Moves components through their callbacks and keeps the lists that decide which one runs when,
 * all in one shared World. Refresh compares a component's state bits with whether its object is
 * active and sends Awake, OnEnable or OnDisable for the difference; a newly enabled component
 * waits in PendingStart until RunPendingStarts starts it and lists it for RunPerFrame. Destruction
 * disables, sends OnDestroy, then parks the object in the Graveyard until FlushGraveyard frees it.
 * State bits change before the callback they stand for, because callbacks may re-enter these
 * functions. While RunPerFrame walks a list, removals only null their slot, and Compact and
 * FlushGraveyard return without doing anything.
 */
#include "engine/core/detail/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine::Detail
{

World& GetWorld()
{
    // Built on the first call, so it does not depend on the order in which static objects of
    // different source files are initialised.
    static World world;
    return world;
}

const char* ToString(Callback callback)
{
    switch (callback)
    {
    case Callback::Awake:
        return "Awake";
    case Callback::OnEnable:
        return "OnEnable";
    case Callback::Start:
        return "Start";
    case Callback::Update:
        return "Update";
    case Callback::LateUpdate:
        return "LateUpdate";
    case Callback::FixedUpdate:
        return "FixedUpdate";
    case Callback::OnDisable:
        return "OnDisable";
    case Callback::OnDestroy:
        return "OnDestroy";
    case Callback::OnTriggerEnter:
        return "OnTriggerEnter";
    case Callback::OnTriggerExit:
        return "OnTriggerExit";
    }
    // Reached only by a value outside the enum, since every enumerator returns above.
    return "?";
}

void Lifecycle::LogException(const Component* c, const char* callbackName, const char* what)
{
    Log::Error("Exception in {}.{} of '{}': {}", c->TypeName(), callbackName, c->Name(), what);
}

// An exception ends here, so the caller's bookkeeping carries on. State bits set before the call
// are not rolled back: a component whose Awake throws still counts as awoken and does not get a
// second Awake.
void Lifecycle::Call(Component* c, Callback callback)
{
    try
    {
        switch (callback)
        {
        case Callback::Awake:
            c->Awake();
            break;
        case Callback::OnEnable:
            c->OnEnable();
            break;
        case Callback::Start:
            c->Start();
            break;
        case Callback::Update:
            c->Update();
            break;
        case Callback::LateUpdate:
            c->LateUpdate();
            break;
        case Callback::FixedUpdate:
            c->FixedUpdate();
            break;
        case Callback::OnDisable:
            c->OnDisable();
            break;
        case Callback::OnDestroy:
            c->OnDestroy();
            break;
        case Callback::OnTriggerEnter:
        case Callback::OnTriggerExit:
            break; // sent with their collider by SendTrigger
        }
    }
    catch (const std::exception& e)
    {
        LogException(c, ToString(callback), e.what());
    }
    catch (...)
    {
        LogException(c, ToString(callback), "unknown exception");
    }
}

// Tells the components of one object about a trigger contact. Being disabled does not stop a
// component from receiving it; it only has to be awoken and neither destroyed nor due for
// destruction.
void Lifecycle::SendTrigger(GameObject& target, Collider& other, bool enter)
{
    if (target.IsDestroyed() || !ActiveInHierarchy(&target))
        return;
    // A handler may add or remove components on the target, so the loop walks a copy. A component
    // destroyed meanwhile stays allocated in the Graveyard, which is why the checks below can
    // still read it.
    std::vector<Component*> receivers;
    for (auto& c : target.components)
        receivers.push_back(c.get());
    const char* name = ToString(enter ? Callback::OnTriggerEnter : Callback::OnTriggerExit);
    for (Component* c : receivers)
    {
        if (c->IsDestroyed() || c->IsDestroyDue() || !(c->state & Component::Awoken))
            continue;
        try
        {
            if (enter)
                c->OnTriggerEnter(other);
            else
                c->OnTriggerExit(other);
        }
        catch (const std::exception& e)
        {
            LogException(c, name, e.what());
        }
        catch (...)
        {
            LogException(c, name, "unknown exception");
        }
    }
}

// Walks up the parents and stops at the first object that is switched off or being destroyed, so
// the cost grows with depth. Treating a destroying object as inactive is what makes
// DestroyGameObjectNow disable a whole tree through the ordinary refresh.
bool Lifecycle::ActiveInHierarchy(const GameObject* go)
{
    for (const GameObject* g = go; g;
         g = g->transform && g->transform->parent ? g->transform->parent->gameObject : nullptr)
        if (!g->activeSelf || g->destroying)
            return false;
    return true;
}

// Safe to repeat: when the wanted state already matches the EnabledActive bit, no callback is
// sent. RefreshTreeNow passes allowDefer as false so that its work happens at once even while a
// batch is open.
void Lifecycle::Refresh(Component* c, bool allowDefer)
{
    GameObject* go = c->gameObject;
    if (!go || c->IsDestroyed())
        return;
    World& w = GetWorld();
    if (allowDefer && w.BatchDepth > 0)
    {
        // The owning object is queued, not the component, so one object can appear here several
        // times.
        w.BatchQueue.push_back(go);
        return;
    }
    auto activeNow = [&] { return !(c->state & Component::Destroying) && ActiveInHierarchy(go); };
    bool active = activeNow();
    if (active && !(c->state & Component::Awoken))
    {
        // Set before the call so that a nested Refresh from inside Awake does not call Awake
        // again.
        c->state |= Component::Awoken;
        Call(c, Callback::Awake);
        // Awake may have deactivated or destroyed its own object.
        if (c->IsDestroyed())
            return;
        active = activeNow();
    }
    // Read after Awake, which may have changed the enabled flag. If a nested Refresh already sent
    // OnEnable, the bit is set by now and it is not sent twice.
    bool wanted = active && c->enabled;
    bool has = (c->state & Component::EnabledActive) != 0;
    if (wanted && !has)
    {
        c->state |= Component::EnabledActive;
        // A component that has had its Start goes straight back to the per-frame lists; otherwise
        // it waits for RunPendingStarts. Either happens before OnEnable, so an OnEnable that
        // disables the component again finds its entry and can undo it.
        if (c->state & Component::Started)
            List(c);
        else
            w.PendingStart.push_back(c);
        Call(c, Callback::OnEnable);
    }
    else if (!wanted && has)
    {
        c->state &= ~Component::EnabledActive;
        Unlist(c);
        Call(c, Callback::OnDisable);
    }
}

void Lifecycle::RefreshTree(GameObject* go)
{
    World& w = GetWorld();
    if (w.BatchDepth > 0)
    {
        w.BatchQueue.push_back(go);
        return;
    }
    RefreshTreeNow(go);
}

// Refreshes an object's own components first and then its children, depth first, so a parent's
// Awake and OnEnable come before those of its children. With 8 components the stack array is
// enough; a ninth moves the snapshot to the heap.
void Lifecycle::RefreshTreeNow(GameObject* go)
{
    if (go->IsDestroyed())
        return;
    // Callbacks may add or destroy components and children: walk snapshots,
    // on the stack for the usual handful of components.
    constexpr std::size_t inlineCount = 8;
    Component* inlineSnapshot[inlineCount];
    std::vector<Component*> heapSnapshot;
    const std::size_t count = go->components.size();
    Component** components = inlineSnapshot;
    if (count > inlineCount)
    {
        heapSnapshot.resize(count);
        components = heapSnapshot.data();
    }
    for (std::size_t i = 0; i < count; ++i)
        components[i] = go->components[i].get();
    for (std::size_t i = 0; i < count; ++i)
        Refresh(components[i], false);
    // The callbacks above may have destroyed this object, so this is checked again before its
    // children are read.
    if (go->IsDestroyed() || !go->transform)
        return;
    const std::vector<Transform*> children(go->transform->children.begin(), go->transform->children.end());
    for (Transform* child : children)
        if (!child->IsDestroyed() && child->gameObject)
            RefreshTreeNow(child->gameObject);
}

// Each pass takes the whole queue, and components enabled by those Starts fall into the next pass.
// The limit of 64 keeps Starts that go on enabling new components from looping forever; what is
// left waits for the next call.
void Lifecycle::RunPendingStarts()
{
    World& w = GetWorld();
    // Components enabled inside Start get their Start in the same pass.
    for (int pass = 0; pass < 64 && !w.PendingStart.empty(); ++pass)
    {
        std::vector<Component*> batch = std::move(w.PendingStart);
        w.PendingStart.clear();
        for (Component* c : batch)
        {
            // A component disabled and enabled again before its Start is queued twice; the Started
            // bit makes the second entry a no-op. One that is disabled now is dropped and queued
            // again when it is next enabled.
            if (c->IsDestroyed() || !(c->state & Component::EnabledActive) || (c->state & Component::Started))
                continue;
            c->state |= Component::Started;
            // Listed before Start runs so a Start that disables it unlists it again.
            List(c);
            Call(c, Callback::Start);
        }
    }
}

namespace
{
// Bits of Component::state, indexed by per-frame slot: slot 0 uses bit 7 for "is in the list" and
// bit 4 for "callback not overridden". They must not overlap the other state flags.
constexpr std::uint32_t listedBits[3] = {1u << 7, 1u << 8, 1u << 9};
constexpr std::uint32_t skipBits[3] = {1u << 4, 1u << 5, 1u << 6};

// Gives the slot shared by World::PerFrame, listIndex and the two bit tables. Anything but Update
// and LateUpdate maps to 2, so FixedUpdate is the only other value to use here.
template <Callback C> constexpr int PerFrameSlot()
{
    return C == Callback::Update ? 0 : C == Callback::LateUpdate ? 1 : 2;
}
} // namespace

// Adds the component to each list it is not already in, leaving out callbacks known not to be
// overridden. The stored index lets Unlist find the slot without a search.
void Lifecycle::List(Component* c)
{
    World& w = GetWorld();
    for (int k = 0; k < 3; ++k)
    {
        if (c->state & (listedBits[k] | skipBits[k]))
            continue;
        c->state |= listedBits[k];
        c->listIndex[k] = w.PerFrame[k].size();
        w.PerFrame[k].push_back(c);
    }
}

// Empties the slot instead of erasing it, because RunPerFrame may be walking the same list by
// index. Compact closes the gaps later.
void Lifecycle::Unlist(Component* c)
{
    World& w = GetWorld();
    for (int k = 0; k < 3; ++k)
    {
        if (!(c->state & listedBits[k]))
            continue;
        c->state &= ~listedBits[k];
        auto& list = w.PerFrame[k];
        if (c->listIndex[k] < list.size() && list[c->listIndex[k]] == c)
            list[c->listIndex[k]] = nullptr;
        w.PerFrameNeedsCompaction = true;
    }
}

// Calls one callback on every listed component. The list may grow during the pass, so it is read
// by index and not by iterator, which a reallocation would invalidate. The try sits inside the
// loop so that one throwing component does not keep the rest from running.
template <Callback C> void Lifecycle::RunPerFrame()
{
    constexpr int k = PerFrameSlot<C>();
    World& w = GetWorld();
    auto& list = w.PerFrame[k];
    ++w.IterationDepth;
    // Components listed during the pass (re-enabled ones) run from the next pass.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Component* c = list[i];
        if (!c)
            continue;
        try
        {
            if constexpr (C == Callback::Update)
                c->Update();
            else if constexpr (C == Callback::LateUpdate)
                c->LateUpdate();
            else
                c->FixedUpdate();
        }
        catch (const std::exception& e)
        {
            LogException(c, ToString(C), e.what());
        }
        catch (...)
        {
            LogException(c, ToString(C), "unknown exception");
        }
        // The base callback marked itself as not overridden: never call it again.
        if ((c->state & skipBits[k]) && (c->state & listedBits[k]))
        {
            c->state &= ~listedBits[k];
            list[i] = nullptr;
            w.PerFrameNeedsCompaction = true;
        }
    }
    --w.IterationDepth;
}

// The template body lives in this source file, so other source files can link only against these
// three instantiations.
template void Lifecycle::RunPerFrame<Callback::Update>();
template void Lifecycle::RunPerFrame<Callback::LateUpdate>();
template void Lifecycle::RunPerFrame<Callback::FixedUpdate>();

void Lifecycle::Register(Component* c, GameObject* go)
{
    World& w = GetWorld();
    c->gameObject = go;
    c->worldIndex = w.Components.size();
    w.Components.push_back(c);
}

void Lifecycle::Unregister(Component* c)
{
    World& w = GetWorld();
    // The slot is checked before it is cleared, so a stale index cannot wipe another component's
    // entry.
    if (c->worldIndex < w.Components.size() && w.Components[c->worldIndex] == c)
    {
        w.Components[c->worldIndex] = nullptr;
        w.NeedsCompaction = true;
    }
    Unlist(c);
    // PendingStart keeps it (RunPendingStarts skips destroyed components)
    // until FlushGraveyard drops destroyed entries before freeing them.
}

// Closes the gaps in order and renumbers what moved: in [A, null, B], B goes from index 2 to 1.
// Any stored index left unchanged would make Unlist or Unregister miss its slot.
void Lifecycle::Compact()
{
    World& w = GetWorld();
    if (w.IterationDepth > 0)
        return;
    if (w.NeedsCompaction)
    {
        std::erase(w.Components, nullptr);
        for (std::size_t i = 0; i < w.Components.size(); ++i)
            w.Components[i]->worldIndex = i;
        w.NeedsCompaction = false;
    }
    if (w.PerFrameNeedsCompaction)
    {
        for (int k = 0; k < 3; ++k)
        {
            auto& list = w.PerFrame[k];
            std::erase(list, nullptr);
            for (std::size_t i = 0; i < list.size(); ++i)
                list[i]->listIndex[k] = i;
        }
        w.PerFrameNeedsCompaction = false;
    }
}

void Lifecycle::RemoveQueued(Object* obj)
{
    if (!obj->destroyQueued)
        return;
    obj->destroyQueued = false;
    // A destroyed object's request is dropped by FlushGraveyard, before the
    // object is freed; ProcessDestroyQueue skips it until then.
    if (!obj->IsDestroyed())
        std::erase_if(GetWorld().DestroyQueue, [obj](const DestroyRequest& r) { return r.Target == obj; });
}

// Entry point for destroying right now, by kind of object. A Transform is refused unless its
// object is already being destroyed, and its queued request is withdrawn so that it is not tried
// again.
void Lifecycle::DestroyNow(Object* obj)
{
    if (!obj || obj->IsDestroyed())
        return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
    {
        DestroyGameObjectNow(go);
        return;
    }
    auto* c = dynamic_cast<Component*>(obj);
    if (!c)
        return;
    if (dynamic_cast<Transform*>(c) && c->gameObject && !c->gameObject->destroying)
    {
        Log::Error("Cannot destroy the Transform of '{}' on its own; destroy the GameObject instead",
                   c->Name());
        RemoveQueued(c);
        return;
    }
    DestroyComponentNow(c);
}

// The Destroying bit makes a nested call from OnDisable or OnDestroy return at once. OnDestroy is
// sent only to a component that had its Awake, and the destroyed flag is set after it, so the
// component still counts as alive inside its own callback.
void Lifecycle::DestroyComponentNow(Component* c)
{
    if (c->IsDestroyed() || (c->state & Component::Destroying))
        return;
    c->state |= Component::Destroying;
    if (c->state & Component::EnabledActive)
    {
        c->state &= ~Component::EnabledActive;
        Unlist(c);
        Call(c, Callback::OnDisable);
    }
    if (c->state & Component::Awoken)
        Call(c, Callback::OnDestroy);
    c->destroyed = true;
    RemoveQueued(c);
    Unregister(c);
    c->NotifyDestroyed();
    if (GameObject* go = c->gameObject)
    {
        auto& owned = go->components;
        auto found = std::find_if(owned.begin(), owned.end(), [c](const auto& p) { return p.get() == c; });
        if (found != owned.end())
        {
            // Ownership moves to the Graveyard instead of being freed, since snapshots and loops
            // further up the stack may still hold the pointer.
            GetWorld().Graveyard.push_back(std::move(*found));
            owned.erase(found);
        }
    }
}

void Lifecycle::MarkDestroying(GameObject* go)
{
    go->destroying = true;
    if (go->transform)
        for (Transform* child : go->transform->children)
            if (child->gameObject)
                MarkDestroying(child->gameObject);
}

// Marks the whole tree first, so the refresh sees every object in it as inactive and sends
// OnDisable throughout before FinishDestroy sends the first OnDestroy.
void Lifecycle::DestroyGameObjectNow(GameObject* go)
{
    if (go->IsDestroyed() || go->destroying)
        return;
    // First every component of the tree is disabled, then destroyed.
    MarkDestroying(go);
    RefreshTreeNow(go);
    FinishDestroy(go);
}

void Lifecycle::FinishDestroy(GameObject* go)
{
    if (go->IsDestroyed())
        return;
    go->destroying = true;
    // Searches from the beginning each time because a callback may change the component list. The
    // Transform is left for last, so the other components can still use it in OnDestroy.
    for (;;)
    {
        auto found =
            std::find_if(go->components.begin(), go->components.end(),
                         [go](const auto& c) { return c.get() != go->transform && !c->IsDestroyed(); });
        if (found == go->components.end())
            break;
        DestroyComponentNow(found->get());
    }
    Transform* t = go->transform;
    if (t)
    {
        while (!t->children.empty())
        {
            Transform* child = t->children.front();
            if (child->gameObject)
            {
                FinishDestroy(child->gameObject);
            }
            // A child normally unlinks itself in its own FinishDestroy. This removes one that did
            // not, as the loop would otherwise meet the same child forever.
            if (!t->children.empty() && t->children.front() == child)
                t->children.PopFront();
        }
        if (Transform* parent = t->parent)
        {
            parent->children.Remove(t);
            t->parent = nullptr;
            // The parent and the remaining siblings count as changed (the
            // physics re-poses their colliders), without a walk over them.
            parent->SubtreeChanged();
        }
        DestroyComponentNow(t);
    }
    go->destroyed = true;
    RemoveQueued(go);
    go->NotifyDestroyed();
    RemoveFromScene(go);
}

// Due requests leave the queue, and their flags are cleared, before anything is destroyed, so
// callbacks can queue new requests without disturbing the walk. After 64 passes the remaining ones
// wait for the next call.
void Lifecycle::ProcessDestroyQueue()
{
    World& w = GetWorld();
    // OnDestroy may destroy further objects; those due now go in the same frame.
    for (int pass = 0; pass < 64; ++pass)
    {
        float now = Time::TimeSinceStart();
        std::vector<Object*> due;
        for (auto& request : w.DestroyQueue)
            if (request.DueTime <= now)
                due.push_back(request.Target);
        if (due.empty())
            return;
        std::erase_if(w.DestroyQueue, [now](const DestroyRequest& r) { return r.DueTime <= now; });
        for (Object* obj : due)
            obj->destroyQueued = false;
        for (Object* obj : due)
            DestroyNow(obj);
    }
}

// Frees destroyed objects, but not during a per-frame pass, whose loop still reads a component
// after its callback. The queues are purged first because their predicates read the objects.
void Lifecycle::FlushGraveyard()
{
    World& w = GetWorld();
    if (w.IterationDepth > 0)
        return;
    if (w.Graveyard.empty())
        return;
    // Entries left behind for destroyed objects go before the objects do.
    std::erase_if(w.PendingStart, [](const Component* c) { return c->IsDestroyed(); });
    std::erase_if(w.DestroyQueue, [](const DestroyRequest& r) { return r.Target->IsDestroyed(); });
    // Moved out so that a destructor adding to the Graveyard does not change the list being
    // walked.
    auto dead = std::move(w.Graveyard);
    w.Graveyard.clear();
    for (auto& obj : dead)
        obj.reset();
}

// The scene becomes the owner, and sceneIndex records the slot so that TakeFromScene needs no
// search. The scene must not be null.
void Lifecycle::AddToScene(std::unique_ptr<GameObject> go, Scene* scene)
{
    go->scene = scene;
    go->sceneIndex = scene->objects.size();
    scene->objects.push_back(std::move(go));
}

// Hands ownership to the caller and leaves a null slot behind. Compaction needs more than half the
// slots empty: with 4 slots, the second removal gives 4 > 4 and waits, while the third gives 6 > 4
// and compacts.
std::unique_ptr<GameObject> Lifecycle::TakeFromScene(GameObject* go)
{
    Scene* scene = go->scene;
    if (!scene)
        return nullptr;
    auto& objects = scene->objects;
    if (go->sceneIndex >= objects.size() || objects[go->sceneIndex].get() != go)
        return nullptr;
    std::unique_ptr<GameObject> taken = std::move(objects[go->sceneIndex]);
    // Nothing walks the list while objects leave it, so compacting here is safe;
    // doing it once half the slots are empty keeps removal constant on average.
    if (++scene->emptySlots * 2 > objects.size())
    {
        std::erase(objects, nullptr);
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i]->sceneIndex = i;
        scene->emptySlots = 0;
    }
    return taken;
}

void Lifecycle::RemoveFromScene(GameObject* go)
{
    if (auto taken = TakeFromScene(go))
        GetWorld().Graveyard.push_back(std::move(taken));
}

// Carries the object and all its descendants over, since each object is owned by its scene and not
// by its parent. Children are visited even when the object itself is already in the right scene.
void Lifecycle::MoveToScene(GameObject* go, Scene* scene)
{
    if (go->scene != scene && go->scene)
    {
        if (auto taken = TakeFromScene(go))
            AddToScene(std::move(taken), scene);
        go->scene = scene;
    }
    if (go->transform)
        for (Transform* child : go->transform->children)
            if (child->gameObject)
                MoveToScene(child->gameObject, scene);
}

// The innermost build target wins over the active scene, so objects created while a scene is being
// built land in that scene.
Scene* Lifecycle::CreationScene()
{
    World& w = GetWorld();
    if (!w.BuildTargets.empty())
        return w.BuildTargets.back();
    return SceneManager::GetActiveScene();
}

bool Lifecycle::IsIterable(const Scene* scene)
{
    return scene && scene->IsLoaded();
}

} // namespace Engine::Detail
