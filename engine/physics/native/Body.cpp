/*
 * Keeps one Bullet rigid body in line with the settings held beside it. Mass, drag, gravity and
 * the kinematic flag live in the object's own fields, and ApplyMassAndFlags writes them to Bullet
 * together. A change of parts or of the kinematic flag takes the body out of the world, alters it
 * and adds it again, because AddToWorld picks the collision filter from both. The other setters
 * work in place, and those that can start a motion also wake the body.
 */
#include "engine/physics/native/Body.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/native/Convert.h"

namespace Engine::Physics
{
namespace
{

// Keeps a dynamic body's mass above zero, because Bullet treats a mass of zero as static.
constexpr float MinMass = 1e-7f;
// Below these speeds (units and radians per second) for two seconds a body
// falls asleep; low, so that a slowly rolling ball keeps rolling.
constexpr float SleepLinear = 0.1f;
constexpr float SleepAngular = 0.15f;

// Bullet scales velocity by (1 − damping)^dt; this gives the per-step factor
// max(0, 1 − drag × dt) at the fixed step.
btScalar DampingForDrag(float drag)
{
    const double factor = std::max(0.0, 1.0 - static_cast<double>(drag) * World::FixedStep);
    // Solves (1 − damping)^step = factor for the damping. With a step of 0.02 and a drag of 5 the
    // factor is 0.9 and the damping 1 − 0.9^50, about 0.995. A drag of 0 gives damping 0.
    return static_cast<btScalar>(std::clamp(1.0 - std::pow(factor, 1.0 / World::FixedStep), 0.0, 1.0));
}

bool IsIdentity(const BodyPart& part)
{
    // The comparison is exact. The quaternion (−1, 0, 0, 0) is the same rotation but fails it,
    // which only costs a compound around the part.
    return part.LocalPosition == glm::vec3(0.f) && part.LocalRotation == glm::quat(1.f, 0.f, 0.f, 0.f);
}

} // namespace

Body::Body(World& w, glm::vec3 position, glm::quat rotation)
    : world(w)
    , serial(w.NewSerial())
    , empty(std::make_shared<btEmptyShape>())
{
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, empty.get());
    info.m_startWorldTransform = ToBt(position, rotation);
    rigid = std::make_unique<btRigidBody>(info);
    // Bullet stores a void pointer, so the cast to Owner fixes the type it has to be read back as.
    rigid->setUserPointer(static_cast<Owner*>(this));
    rigid->setSleepingThresholds(SleepLinear, SleepAngular);
    world.Register(this);
    Rebuild();
}

Body::~Body()
{
    // The world holds a raw pointer to the rigid body, so it has to let go before the members are
    // destroyed.
    RemoveFromWorld();
    world.Unregister(this);
}

void Body::SetParts(std::vector<BodyPart> newParts)
{
    // Colliders are matched by serial: one that stays with a new shape, pose or material is not
    // forgotten.
    for (const auto& old : parts)
        if (std::none_of(newParts.begin(), newParts.end(),
                         [&](const BodyPart& p) { return p.Collider.Serial == old.Collider.Serial; }))
            world.ForgetCollider(old.Collider.Serial);
    parts = std::move(newParts);
    // Has to follow at once, since the rigid body and the compound refer to the old shapes by raw
    // pointer.
    Rebuild();
}

void Body::Rebuild()
{
    RemoveFromWorld();
    btCollisionShape* shape = empty.get();
    compound.reset();
    if (parts.size() == 1 && IsIdentity(parts.front()))
        shape = parts.front().Shape.get();
    else if (!parts.empty())
    {
        // Children are added in the order of the parts, so a child index is also an index into
        // parts, which PartAt relies on. Bullet's tree over the children is used from five parts
        // up.
        compound = std::make_unique<btCompoundShape>(parts.size() > 4, static_cast<int>(parts.size()));
        for (const auto& part : parts)
            compound->addChildShape(ToBt(part.LocalPosition, part.LocalRotation), part.Shape.get());
        shape = compound.get();
    }
    rigid->setCollisionShape(shape);
    // The Bullet body has one set of surface values, and the first part supplies it.
    Material = parts.empty() ? PhysicsMaterial{} : parts.front().Material;
    rigid->setFriction(Material.DynamicFriction);
    rigid->setRestitution(Material.Bounciness);
    rigid->setRollingFriction(Material.RollingFriction);
    ApplyMassAndFlags();
    AddToWorld();
}

void Body::ApplyMassAndFlags()
{
    const int flags = rigid->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
    const int bodyFlags = rigid->getFlags();
    rigid->setFlags(useGravity ? bodyFlags & ~BT_DISABLE_WORLD_GRAVITY
                               : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    if (kinematic)
    {
        rigid->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A mass of zero makes Bullet set its static flag too; the non-zero mass in the other
        // branch clears it again.
        rigid->setMassProps(0, btVector3(0, 0, 0));
        rigid->setLinearVelocity(btVector3(0, 0, 0));
        rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    else
    {
        rigid->setCollisionFlags(flags);
        // Each part carries an equal share of the mass, about the body's origin.
        btVector3 inertia(0, 0, 0);
        // The inertia of a solid cube of side 1. With zero inertia Bullet would let no torque turn
        // the body.
        if (parts.empty())
            inertia.setValue(mass / 6, mass / 6, mass / 6);
        const btScalar share = mass / static_cast<btScalar>(std::max<std::size_t>(parts.size(), 1));
        for (const auto& part : parts)
        {
            btVector3 own;
            part.Shape->calculateLocalInertia(share, own);
            const btVector3 d = ToBt(part.LocalPosition);
            const btVector3 d2 = d * d;
            // Parallel axis theorem: a share at distance d from an axis adds share × d². With mass
            // 2 and two parts at x = ±1, each share is 1 and adds (0, 1, 1), so the offsets give
            // (0, 2, 2) in total.
            inertia += own + share * btVector3(d2.y() + d2.z(), d2.x() + d2.z(), d2.x() + d2.y());
        }
        rigid->setMassProps(mass, inertia);
    }
    // Bullet caches the inverse inertia in world axes, so it is worked out again after the mass
    // changes.
    rigid->updateInertiaTensor();
    rigid->setDamping(DampingForDrag(drag), DampingForDrag(angularDrag));
    rigid->forceActivationState(ACTIVE_TAG);
    rigid->setDeactivationTime(0);
}

void Body::AddToWorld()
{
    if (inWorld)
        return;
    int group = Filter::Dynamic;
    int mask = Filter::All;
    if (parts.empty())
        group = mask = 0; // moves, meets nothing
    else if (kinematic)
    {
        group = Filter::Kinematic;
        // Leaves out Static and Kinematic: a pair needs the consent of both sides, so a kinematic
        // body forms none with those.
        mask = Filter::Dynamic | Filter::BodyTrigger | Filter::StaticTrigger;
    }
    world.Native().addRigidBody(rigid.get(), group, mask);
    // Bullet gives a body the world's gravity on adding only if BT_DISABLE_WORLD_GRAVITY is clear.
    // With the flag set an earlier value would stay, so it is zeroed here.
    if (!useGravity)
        rigid->setGravity(btVector3(0, 0, 0));
    inWorld = true;
}

void Body::RemoveFromWorld()
{
    if (!inWorld)
        return;
    world.Native().removeRigidBody(rigid.get());
    inWorld = false;
}

void Body::SetMass(float value)
{
    // Infinity and NaN become 1, and −3 becomes MinMass. A kinematic body only stores the value,
    // which takes effect when SetKinematic(false) applies it.
    mass = std::isfinite(value) ? std::max(value, MinMass) : 1.f;
    if (!kinematic)
        ApplyMassAndFlags();
}

void Body::SetDrag(float value)
{
    drag = std::max(value, 0.f);
    rigid->setDamping(DampingForDrag(drag), DampingForDrag(angularDrag));
}

void Body::SetAngularDrag(float value)
{
    angularDrag = std::max(value, 0.f);
    rigid->setDamping(DampingForDrag(drag), DampingForDrag(angularDrag));
}

void Body::SetUseGravity(bool use)
{
    if (use == useGravity)
        return;
    useGravity = use;
    const int flags = rigid->getFlags();
    rigid->setFlags(use ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    // The flag only governs what the world hands out later, so the current gravity is set here as
    // well. Waking the body lets one at rest start to fall.
    rigid->setGravity(use ? world.Native().getGravity() : btVector3(0, 0, 0));
    rigid->activate(true);
}

// Bullet caches a body's static/kinematic role in the broadphase and the
// solver, so the switch goes out of the world and back in.
void Body::SetKinematic(bool value)
{
    if (value == kinematic)
        return;
    // Removal comes first, while Bullet still sees the old role; AddToWorld then chooses the
    // filter from the new flag.
    RemoveFromWorld();
    kinematic = value;
    ApplyMassAndFlags();
    AddToWorld();
}

glm::vec3 Body::Position() const
{
    return ToGlm(rigid->getWorldTransform().getOrigin());
}
glm::quat Body::Rotation() const
{
    return ToGlm(rigid->getWorldTransform().getRotation());
}

void Body::SetPose(glm::vec3 position, glm::quat rotation)
{
    const btTransform t = ToBt(position, rotation);
    rigid->setWorldTransform(t);
    rigid->setInterpolationWorldTransform(t);
    // Gives the broadphase the new box now, so that queries before the next step find the body in
    // its new place.
    if (inWorld)
        world.Native().updateSingleAabb(rigid.get());
    // The argument matters for a kinematic body: without it Bullet's activate leaves those as they
    // are, and a sleeping one gets no velocity update in the step.
    rigid->activate(true);
}

glm::vec3 Body::Velocity() const
{
    return ToGlm(rigid->getLinearVelocity());
}

void Body::SetVelocity(glm::vec3 velocity)
{
    // A kinematic body's velocities are worked out from its poses in each step, so a value set
    // here would be overwritten.
    if (kinematic)
        return;
    rigid->setLinearVelocity(ToBt(velocity));
    rigid->activate(true);
}

glm::vec3 Body::AngularVelocity() const
{
    return ToGlm(rigid->getAngularVelocity());
}

void Body::SetAngularVelocity(glm::vec3 velocity)
{
    if (kinematic)
        return;
    rigid->setAngularVelocity(ToBt(velocity));
    rigid->activate(true);
}

void Body::AddForce(glm::vec3 force, ForceMode mode)
{
    if (kinematic)
        return;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case ForceMode::Force:
        rigid->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // Bullet divides the force by the mass again: an acceleration of 3 on mass 2 is applied as
        // a force of 6.
        rigid->applyCentralForce(f * mass);
        break;
    case ForceMode::Impulse:
        rigid->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        rigid->setLinearVelocity(rigid->getLinearVelocity() + f);
        break;
    }
    rigid->activate(true);
}

void Body::AddTorque(glm::vec3 torque, ForceMode mode)
{
    if (kinematic)
        return;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case ForceMode::Force:
        rigid->applyTorque(t);
        break;
    case ForceMode::Acceleration:
        // Inverting the inverse gives the inertia in world axes; torque = inertia × angular
        // acceleration, so Bullet's own division by the inertia cancels out.
        rigid->applyTorque(rigid->getInvInertiaTensorWorld().inverse() * t);
        break;
    case ForceMode::Impulse:
        rigid->applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        rigid->setAngularVelocity(rigid->getAngularVelocity() + t);
        break;
    }
    rigid->activate(true);
}

bool Body::IsSleeping() const
{
    return rigid->getActivationState() == ISLAND_SLEEPING;
}

// Not the exact opposite of IsSleeping: a body that Bullet has put in the DISABLE_SIMULATION state
// is neither asleep nor active.
bool Body::IsActive() const
{
    return rigid->isActive();
}

void Body::Sleep()
{
    if (!kinematic)
    {
        // Cleared so that the body does not resume its old motion when it is woken.
        rigid->setLinearVelocity(btVector3(0, 0, 0));
        rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    rigid->setActivationState(ISLAND_SLEEPING);
}

void Body::WakeUp()
{
    rigid->activate(true);
}

ColliderRef Body::PartAt(int index) const
{
    if (parts.empty())
        return {};
    // A lone part answers for every index. With three parts, index 2 gives the third, while −1 or
    // 7 falls back to the first.
    if (parts.size() == 1 || index < 0 || static_cast<std::size_t>(index) >= parts.size())
        return parts.front().Collider;
    return parts.at(static_cast<std::size_t>(index)).Collider;
}

} // namespace Engine::Physics
