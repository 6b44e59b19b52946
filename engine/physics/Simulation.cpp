/*
 * Mirrors live rigid bodies and colliders into a physics world through one shared instance. A body
 * gets its native object as soon as it is added, while a collider is only attached and flagged,
 * and Sync builds it before the next step. Transform versions and dirty flags tell Sync what to
 * redo. Step runs Sync, the world, WriteBack and Notify in that order; Notify comes last because
 * its handlers may remove components and even drop the world. Events name colliders by serial, so
 * one that has gone resolves to nullptr.
 */
#include "engine/physics/Simulation.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::Physics
{

namespace
{

// An object as good as gone: destroyed, or its own Destroy() or an
// ancestor's is due at the end of this frame.
bool Doomed(const GameObject& go)
{
    for (const Transform* t = go.GetTransform(); t; t = t->Parent())
    {
        const GameObject* g = t->GetGameObject();
        if (g->IsDestroyed() || g->IsDestroyDue())
            return true;
    }
    return false;
}

// A null collider counts as doomed, so a result of Find() can be passed straight in.
bool Doomed(const Collider* c)
{
    return !c || c->IsDestroyed() || c->IsDestroyDue() || Doomed(*c->GetGameObject());
}

std::string PathOf(const Component& c)
{
    std::string path = c.Name();
    // Ancestor names are put in front one by one: a component named C whose object sits under B
    // under A gives "A/B/C". Without a transform the name stands alone.
    for (Transform* t = c.GetTransform() ? c.GetTransform()->Parent() : nullptr; t; t = t->Parent())
        path = t->Name() + "/" + path;
    return path;
}

struct Pose
{
    glm::vec3 Position;
    glm::quat Rotation;
};

// The object's scale moves the centre, but the pose itself carries no scale; Build() hands that to
// the shape instead.
Pose WorldPose(const Collider& c)
{
    const Transform* t = c.GetTransform();
    return {t->TransformPoint(c.Center()), t->Rotation()};
}

// Relative to the body's position and rotation, but not divided by its scale. For an unrotated
// body at (1, 0, 0) and a collider centre at world (3, 0, 0) the local position is (2, 0, 0),
// whatever the body's scale.
Pose LocalPose(const Collider& c, const Rigidbody& rb)
{
    const Pose world = WorldPose(c);
    const Transform* bt = rb.GetTransform();
    const glm::quat inverse = glm::inverse(bt->Rotation());
    return {inverse * (world.Position - bt->Position()), inverse * world.Rotation};
}

} // namespace

glm::vec3 Gravity()
{
    return Simulation::Get().WorldGravity;
}

void SetGravity(glm::vec3 gravity)
{
    auto& sim = Simulation::Get();
    // Stored even without a world, because GetWorld() starts the next one with this value.
    sim.WorldGravity = gravity;
    if (sim.HasWorld())
        sim.GetWorld().SetGravity(gravity);
}

void SetStepDump(std::ostream* out)
{
    // The stream is not owned: it must stay valid until another one or nullptr is set.
    Simulation::Get().Dump = out;
}

void SetPaused(bool paused)
{
    Simulation::Get().Paused = paused;
}

bool IsPaused()
{
    return Simulation::Get().Paused;
}

std::int64_t StepCount()
{
    auto& sim = Simulation::Get();
    return sim.HasWorld() ? sim.GetWorld().StepCount() : 0;
}

Simulation& Simulation::Get()
{
    // Never destroyed: engine objects may outlive static destruction order.
    static Simulation* instance = new Simulation();
    return *instance;
}

Simulation::Simulation()
{
    // The hook looks the instance up when it runs. Calling Get() directly in this constructor
    // would re-enter the initialisation of its static.
    FrameHooks::Add(FramePhase::AfterFixedStep, [] { Simulation::Get().Step(); });
}

World& Simulation::GetWorld()
{
    if (!world)
        world = std::make_unique<World>(WorldGravity);
    return *world;
}

void Simulation::ReleaseWorldIfEmpty()
{
    // Callers release the native objects of what they removed before they get here, so none of
    // those outlives the world.
    if (bodies.empty() && colliders.empty())
        world.reset();
}

// The first live body on the collider's object or the nearest ancestor that
// has one; only objects known to hold a live body are searched.
Rigidbody* Simulation::NearestBody(const Collider& c) const
{
    for (Transform* t = c.GetTransform(); t; t = t->Parent())
    {
        const GameObject* go = t->GetGameObject();
        if (!bodyObjects.contains(go))
            continue;
        // One object can hold several bodies, some of them not live, so each is checked for its
        // native body.
        for (const auto& component : go->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get()); rb && rb->NativeBody())
                return rb;
    }
    return nullptr;
}

Collider* Simulation::Find(std::uint64_t serial) const
{
    const auto it = bySerial.find(serial);
    return it == bySerial.end() ? nullptr : it->second;
}

void Simulation::Add(Rigidbody& rb)
{
    Transform* t = rb.GetTransform();
    rb.body = std::make_unique<Body>(GetWorld(), t->Position(), t->Rotation());
    Body& body = *rb.body;
    body.Label = PathOf(rb);
    body.SetMass(rb.mass);
    body.SetDrag(rb.drag);
    body.SetAngularDrag(rb.angularDrag);
    body.SetUseGravity(rb.useGravity);
    body.SetKinematic(rb.isKinematic);
    body.SetVelocity(rb.pendingVelocity);
    body.SetAngularVelocity(rb.pendingAngularVelocity);
    // The body was just created at this pose, so Sync() must not take the current version for a
    // teleport.
    rb.seenVersion = t->Version();
    rb.partsDirty = true;
    bodies.push_back(&rb);
    ++bodyObjects[rb.GetGameObject()];
    // Colliders that are already live on or below this object may now belong to this body; the
    // next Sync() looks them all up again.
    attachmentsDirty = true;
}

void Simulation::Remove(Rigidbody& rb)
{
    if (!rb.body)
        return;
    // Kept so that a later Add() of the same component resumes with these velocities.
    rb.pendingVelocity = rb.body->Velocity();
    rb.pendingAngularVelocity = rb.body->AngularVelocity();
    // These colliders stay registered, and their native objects go before the body they were built
    // on. NeedsBuild is set here because Sync() does not reattach a collider with no other body
    // above it: it compares nullptr with nullptr, yet the collider must be rebuilt as static.
    for (Collider* c : rb.colliders)
    {
        Teardown(*c);
        world->ForgetCollider(c->state->Serial);
        c->attachedBody = nullptr;
        c->state->NeedsBuild = true;
    }
    rb.colliders.clear();
    rb.body.reset();
    std::erase(bodies, &rb);
    // With two live bodies on one object the count goes from 2 to 1 and the entry stays; it is
    // erased at 0, so NearestBody() skips the object again.
    if (auto it = bodyObjects.find(rb.GetGameObject()); it != bodyObjects.end() && --it->second == 0)
        bodyObjects.erase(it);
    attachmentsDirty = true;
    ReleaseWorldIfEmpty();
}

void Simulation::Add(Collider& c)
{
    c.state = std::make_unique<ColliderState>();
    c.state->Serial = GetWorld().NewSerial();
    colliders.push_back(&c);
    bySerial[c.state->Serial] = &c;
    Attach(c);
    // Refused sizes are reported when the collider comes to life.
    Physics::ShapeDesc desc = c.Shape();
    desc.Scale = c.GetTransform()->LossyScale();
    if (const std::string error = ValidateShape(desc); !error.empty())
    {
        Log::Error("{} on '{}' refused: {}; it takes no part in physics until fixed", c.TypeName(), PathOf(c),
                   error);
        // Tells Build() that this refusal has been logged, so the next step does not repeat it.
        c.state->Refused = true;
    }
}

void Simulation::Remove(Collider& c)
{
    if (!c.state)
        return;
    // The serial is read from the state, so the state goes only after the world has forgotten the
    // collider. The world may be released only after that.
    Teardown(c);
    world->ForgetCollider(c.state->Serial);
    Detach(c);
    std::erase(colliders, &c);
    bySerial.erase(c.state->Serial);
    c.state.reset();
    ReleaseWorldIfEmpty();
}

void Simulation::Rebuild(Collider& c)
{
    if (c.state)
    {
        c.state->NeedsBuild = true;
        // Lets Build() log again if the changed values are refused too. A rebuild caused by a new
        // scale leaves this flag alone, so it does not repeat the message.
        c.state->Refused = false;
    }
}

void Simulation::Attach(Collider& c)
{
    // The collider must not be in a body's list at this point, or it would be listed twice; Sync()
    // calls Detach() first.
    c.attachedBody = NearestBody(c);
    c.state->SeenParentVersion = c.GetTransform()->ParentVersion();
    if (c.attachedBody)
        c.attachedBody->colliders.push_back(&c);
    c.state->NeedsBuild = true;
}

void Simulation::Detach(Collider& c)
{
    if (c.attachedBody)
    {
        std::erase(c.attachedBody->colliders, &c);
        c.attachedBody->partsDirty = true;
    }
    c.attachedBody = nullptr;
}

// Drops the native objects; the serial (and so overlaps in progress) stays.
void Simulation::Teardown(Collider& c)
{
    ColliderState& st = *c.state;
    // BuiltFor, not attachedBody, is the body whose parts include this shape: after a reattachment
    // the two differ, and the old body must drop the part.
    if (st.Part && st.BuiltFor)
        st.BuiltFor->partsDirty = true;
    st.Part.reset();
    st.Volume.reset();
    st.Static.reset();
    st.BuiltFor = nullptr;
}

void Simulation::Build(Collider& c)
{
    ColliderState& st = *c.state;
    Teardown(c);
    // Cleared before the size is checked, so a refused collider is not tried again at every step,
    // only after a change of its fields, scale or body.
    st.NeedsBuild = false;
    Physics::ShapeDesc desc = c.Shape();
    desc.Scale = c.GetTransform()->LossyScale();
    st.SeenScale = desc.Scale;
    if (const std::string error = ValidateShape(desc); !error.empty())
    {
        if (!st.Refused)
            Log::Error("{} on '{}' refused: {}; it takes no part in physics until fixed", c.TypeName(),
                       PathOf(c), error);
        st.Refused = true;
        return;
    }
    st.Refused = false;
    Rigidbody* rb = c.attachedBody;
    auto shape = CreateShape(desc, rb == nullptr);
    const ColliderRef ref{st.Serial, &c};
    const Pose pose = rb ? LocalPose(c, *rb) : WorldPose(c);
    st.BuiltFor = rb;
    if (c.IsTrigger())
    {
        // A trigger on a body is given that body and a pose local to it; a static one gets nullptr
        // and a world pose.
        st.Volume = std::make_unique<Trigger>(*world, ref, rb ? rb->body.get() : nullptr, std::move(shape));
        st.Volume->Label = PathOf(c);
        st.Volume->Material = c.Material();
        st.Volume->SetPose(pose.Position, pose.Rotation);
    }
    else if (rb)
    {
        // A solid on a body has no native object of its own. The shape waits here until the last
        // pass of Sync() hands it over with the body's other parts.
        st.Part = std::move(shape);
        st.LocalPosition = pose.Position;
        st.LocalRotation = pose.Rotation;
        rb->partsDirty = true;
    }
    else
    {
        st.Static = std::make_unique<StaticCollider>(*world, ref, std::move(shape), c.Material());
        st.Static->Label = PathOf(c);
        st.Static->SetPose(pose.Position, pose.Rotation);
    }
}

// The order of the passes matters: attachments decide which body a collider is built for, and
// building colliders marks bodies whose parts must be gathered in the last pass.
void Simulation::Sync()
{
    if (attachmentsDirty)
    {
        attachmentsDirty = false;
        for (Collider* c : colliders)
        {
            if (NearestBody(*c) != c->attachedBody)
            {
                Detach(*c);
                Attach(*c);
            }
            c->state->SeenParentVersion = c->GetTransform()->ParentVersion();
        }
    }
    for (Rigidbody* rb : bodies)
    {
        const Transform* t = rb->GetTransform();
        if (t->Version() != rb->seenVersion)
        {
            rb->body->SetPose(t->Position(), t->Rotation());
            rb->seenVersion = t->Version();
        }
    }
    for (Collider* c : colliders)
    {
        ColliderState& st = *c->state;
        const Transform* t = c->GetTransform();
        const std::uint64_t version = t->Version();
        if (version != st.SeenVersion)
        {
            st.SeenVersion = version;
            // The body above changes only with a new parent somewhere up the
            // chain (bodies coming and going are handled above).
            if (t->ParentVersion() != st.SeenParentVersion)
            {
                st.SeenParentVersion = t->ParentVersion();
                if (NearestBody(*c) != c->attachedBody)
                {
                    Detach(*c);
                    Attach(*c);
                }
            }
            // Scale is built into the shape, so a new one needs a rebuild, while a plain move only
            // needs a new pose.
            if (t->LossyScale() != st.SeenScale)
                st.NeedsBuild = true;
            if (!st.NeedsBuild)
            {
                Rigidbody* rb = c->attachedBody;
                const Pose pose = rb ? LocalPose(*c, *rb) : WorldPose(*c);
                if (st.Static)
                    st.Static->SetPose(pose.Position, pose.Rotation);
                else if (st.Volume)
                    st.Volume->SetPose(pose.Position, pose.Rotation);
                else if (st.Part && (pose.Position != st.LocalPosition || pose.Rotation != st.LocalRotation))
                {
                    // Reached only when the collider moved relative to its body; if both moved
                    // together and the local pose is unchanged, the parts are left alone.
                    st.LocalPosition = pose.Position;
                    st.LocalRotation = pose.Rotation;
                    rb->partsDirty = true;
                }
            }
        }
        if (st.NeedsBuild)
            Build(*c);
    }
    for (Rigidbody* rb : bodies)
    {
        if (!rb->partsDirty)
            continue;
        rb->partsDirty = false;
        // The list is made anew each time. Triggers and refused colliders have no Part and are
        // left out, so it can be empty.
        std::vector<BodyPart> parts;
        for (Collider* c : rb->colliders)
            if (c->state->Part)
                parts.push_back(BodyPart{.Collider = {c->state->Serial, c},
                                         .Shape = c->state->Part,
                                         .LocalPosition = c->state->LocalPosition,
                                         .LocalRotation = c->state->LocalRotation,
                                         .Material = c->Material()});
        rb->body->SetParts(std::move(parts));
    }
}

void Simulation::WriteBack()
{
    for (Rigidbody* rb : bodies)
    {
        Body& body = *rb->body;
        // A kinematic body takes its pose from the transform, and an inactive one has no new pose
        // to write.
        if (body.IsKinematic() || !body.IsActive())
            continue;
        Transform* t = rb->GetTransform();
        t->SetPosition(body.Position());
        t->SetRotation(body.Rotation());
        // Records the version made by this write, or the next Sync() would take it for a teleport.
        // Moves made later by trigger handlers change the version again and are picked up.
        rb->seenVersion = t->Version();
        // The body's colliders moved along with it, so their versions are marked as seen too,
        // which spares Sync() from working out their local poses again.
        for (Collider* c : rb->colliders)
            c->state->SeenVersion = c->GetTransform()->Version();
    }
}

// Each event goes to the components of the collider's object and of its
// body's object, for both colliders. Handlers may switch colliders off or
// destroy objects: whatever is no longer live is skipped.
void Simulation::Notify()
{
    // Objects whose destruction is due (a deferred Destroy() earlier in this
    // batch, e.g. the other half of a merge) neither hear nor are told of.
    const std::vector<TriggerEvent> events = world->TriggerEvents();
    // The loop runs over its own list and never touches the world, since a handler may remove the
    // last component and release it.
    for (const TriggerEvent& e : events)
    {
        const bool enter = e.Kind == TriggerEventKind::Enter;
        // Both directions of one event: for serials 5 and 8, the objects of 5 are told of 8 first,
        // then those of 8 are told of 5.
        const std::uint64_t serials[2][2] = {{e.First.Serial, e.Second.Serial},
                                             {e.Second.Serial, e.First.Serial}};
        for (const auto& [selfSerial, otherSerial] : serials)
        {
            Collider* self = Find(selfSerial);
            // Leaves the whole event, because the other direction needs the same two colliders.
            if (Doomed(self) || Doomed(Find(otherSerial)))
                break;
            // A collider on a child of its body's object notifies both objects; when they are the
            // same object, it is notified once.
            std::vector<GameObject*> targets{self->GetGameObject()};
            if (Rigidbody* rb = self->AttachedRigidbody(); rb && rb->GetGameObject() != targets[0])
                targets.push_back(rb->GetGameObject());
            for (GameObject* go : targets)
            {
                // Looked up again for each target, because the handler of the previous one may
                // have removed either collider.
                Collider* other = Find(otherSerial);
                if (Doomed(Find(selfSerial)) || Doomed(other))
                    break;
                if (Doomed(*go))
                    continue;
                if (enter)
                    SendTriggerEnter(*go, *other);
                else
                    SendTriggerExit(*go, *other);
            }
        }
    }
}

void Simulation::Step()
{
    // Tests the pointer instead of calling GetWorld(), which would create a world with nothing in
    // it.
    if (!world || Paused)
        return;
    Sync();
    world->Step();
    WriteBack();
    if (Dump)
    {
        // Written before the notifications, so it shows the step's result without changes made by
        // handlers.
        world->Dump(*Dump);
        Dump->flush();
    }
    Notify();
}

} // namespace Engine::Physics
