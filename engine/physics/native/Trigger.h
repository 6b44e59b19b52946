#pragma once
// Colliders that do not block: a trigger volume (a Bullet ghost object that
// reports overlaps) and a static solid collider (no rigid body above it).
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/native/World.h"

class btCollisionShape;
class btCollisionObject;
class btPairCachingGhostObject;

namespace Engine::Physics
{

class Body;

class Trigger final : public Owner
{
public:
    // `body`: the rigid body the trigger belongs to and follows, or none for a
    // static trigger. `collider` identifies it in overlap events.
    Trigger(World& world, ColliderRef collider, Body* body, std::shared_ptr<btCollisionShape> shape);
    ~Trigger() override;
    Trigger(const Trigger&) = delete;
    Trigger& operator=(const Trigger&) = delete;

    Body* GetBody() const { return body; }
    ColliderRef Collider() const { return collider; }
    // World pose of a static trigger, or the pose in the body's frame.
    void SetPose(glm::vec3 position, glm::quat rotation);
    // Moves a body's trigger along with its body (nothing to do while the
    // body keeps the pose it was last followed to).
    void Follow();

    ColliderRef PartAt(int) const override { return collider; }
    std::uint64_t BodySerial() const override;

    btPairCachingGhostObject& Native() { return *ghost; }
    TriggerRefinement& Refinement() { return refinement; }

private:
    World& world;
    ColliderRef collider;
    Body* body;
    TriggerRefinement refinement;
    std::shared_ptr<btCollisionShape> shape;
    std::unique_ptr<btPairCachingGhostObject> ghost;
    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    // The bytes of the body's Bullet transform the volume was last placed by.
    alignas(16) unsigned char followedPose[64] = {};
    bool followed = false;
};

class StaticCollider final : public Owner
{
public:
    StaticCollider(World& world, ColliderRef collider, std::shared_ptr<btCollisionShape> shape,
                   const PhysicsMaterial& material);
    ~StaticCollider() override;
    StaticCollider(const StaticCollider&) = delete;
    StaticCollider& operator=(const StaticCollider&) = delete;

    ColliderRef Collider() const { return collider; }
    void SetPose(glm::vec3 position, glm::quat rotation);

    ColliderRef PartAt(int) const override { return collider; }
    std::uint64_t BodySerial() const override { return 0; }

    btCollisionObject& Native() { return *object; }

private:
    World& world;
    ColliderRef collider;
    std::shared_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

} // namespace Engine::Physics
