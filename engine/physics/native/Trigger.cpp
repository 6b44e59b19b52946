/*
 * Puts trigger volumes and static solids into the Bullet world, each registered as an Owner that
 * its Bullet object points back to. Both take part from construction until destruction, and
 * SetPose moves them at once. A trigger with a body stores its pose in the body's frame, and
 * Follow has to be called after the body moves to bring the volume along. The body is not owned
 * and has to outlive its use here.
 */
#include "engine/physics/native/Trigger.h"

#include <cstring>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/native/Body.h"
#include "engine/physics/native/Convert.h"

namespace Engine::Physics
{

// followedPose is declared as 64 plain bytes, since the header only forward declares Bullet's
// types. A build with another transform size, such as double precision, stops here.
static_assert(sizeof(btTransform) == 64);

Trigger::Trigger(World& w, ColliderRef ref, Body* owner, std::shared_ptr<btCollisionShape> s)
    : world(w)
    , collider(ref)
    , body(owner)
    , shape(std::move(s))
    , ghost(std::make_unique<btPairCachingGhostObject>())
{
    ghost->setCollisionShape(shape.get());
    ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    ghost->setUserPointer(static_cast<Owner*>(this));
    ghost->forceActivationState(DISABLE_DEACTIVATION);
    // Set before the object is added, so that its first broadphase box is already at the body. A
    // static trigger stays at the origin until SetPose.
    ghost->setWorldTransform(body ? body->Native().getWorldTransform() : btTransform::getIdentity());
    if (body)
        world.Native().addCollisionObject(ghost.get(), Filter::BodyTrigger, Filter::All);
    else
        world.Native().addCollisionObject(ghost.get(), Filter::StaticTrigger,
                                          Filter::Dynamic | Filter::Kinematic | Filter::BodyTrigger);
    world.Register(this);
}

Trigger::~Trigger()
{
    world.Native().removeCollisionObject(ghost.get());
    world.Unregister(this);
}

std::uint64_t Trigger::BodySerial() const
{
    return body ? body->Serial() : 0;
}

void Trigger::SetPose(glm::vec3 position, glm::quat rotation)
{
    // The remembered body pose no longer vouches for the volume. If the body was followed at A,
    // moved to B, got a new local pose there and returned to A, Follow would otherwise skip the
    // move.
    followed = false;
    if (body)
    {
        localPosition = position;
        localRotation = rotation;
        ghost->setWorldTransform(body->Native().getWorldTransform() * ToBt(position, rotation));
    }
    else
        ghost->setWorldTransform(ToBt(position, rotation));
    world.Native().updateSingleAabb(ghost.get());
}

// The same body pose gives the volume the pose it has, and its bounds need no
// new entry either: the world hands the broadphase the volume's box in every
// step (a trigger never sleeps), and an unchanged box given again in between
// leaves the broadphase's trees and pairs as they are.
void Trigger::Follow()
{
    // A sleeping body keeps its pose, and Body::SetPose wakes the body it moves, so that move
    // still gets through.
    if (!body || !body->Native().isActive())
        return;
    const btTransform& bodyPose = body->Native().getWorldTransform();
    // Comparing bytes errs on the careful side: 0 and −0 differ, which only repeats the placement.
    if (followed && std::memcmp(followedPose, &bodyPose, sizeof followedPose) == 0)
        return;
    std::memcpy(followedPose, &bodyPose, sizeof followedPose);
    followed = true;
    // Local pose first, then the body's: an unrotated body at x = 5 with a local x of 1 puts the
    // volume at x = 6.
    ghost->setWorldTransform(bodyPose * ToBt(localPosition, localRotation));
    world.Native().updateSingleAabb(ghost.get());
}

StaticCollider::StaticCollider(World& w, ColliderRef ref, std::shared_ptr<btCollisionShape> s,
                               const PhysicsMaterial& material)
    : world(w)
    , collider(ref)
    , shape(std::move(s))
    , object(std::make_unique<btCollisionObject>())
{
    Material = material;
    object->setCollisionShape(shape.get());
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    object->setUserPointer(static_cast<Owner*>(this));
    object->setFriction(material.DynamicFriction);
    object->setRestitution(material.Bounciness);
    object->setRollingFriction(material.RollingFriction);
    // Never simulated: asleep, so resting bodies on it cost nothing.
    object->forceActivationState(ISLAND_SLEEPING);
    world.Native().addCollisionObject(object.get(), Filter::Static, Filter::Dynamic | Filter::BodyTrigger);
    world.Register(this);
}

StaticCollider::~StaticCollider()
{
    world.Native().removeCollisionObject(object.get());
    world.Unregister(this);
}

void StaticCollider::SetPose(glm::vec3 position, glm::quat rotation)
{
    object->setWorldTransform(ToBt(position, rotation));
    // A step that updates only active objects passes over this sleeping one, so its box has to be
    // renewed here.
    world.Native().updateSingleAabb(object.get());
}

} // namespace Engine::Physics
