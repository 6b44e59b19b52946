#pragma once
// A rigid body: mass, drag, velocity, forces, sleeping, and a kinematic flag
// that can change at any time. Its solid shape is made of parts (one per
// solid collider), each placed in the body's own frame.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/native/World.h"

class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace Engine::Physics
{

enum class ForceMode
{
    Force,          // continuous, over the step, uses mass
    Acceleration,   // continuous, ignores mass
    Impulse,        // instant change of momentum
    VelocityChange, // instant change of velocity, ignores mass
};

struct BodyPart
{
    ColliderRef Collider;
    std::shared_ptr<btCollisionShape> Shape;
    glm::vec3 LocalPosition{0.f};
    glm::quat LocalRotation{1.f, 0.f, 0.f, 0.f};
    PhysicsMaterial Material;
};

class Body final : public Owner
{
public:
    Body(World& world, glm::vec3 position, glm::quat rotation);
    ~Body() override;
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    std::uint64_t Serial() const { return serial; }
    World& GetWorld() const { return world; }

    // Replaces the solid parts. With none the body still moves but meets nothing.
    void SetParts(std::vector<BodyPart> parts);
    const std::vector<BodyPart>& Parts() const { return parts; }

    float Mass() const { return mass; }
    void SetMass(float mass);
    // Drag as velocity lost per second: each step multiplies the velocity by
    // max(0, 1 − drag × step).
    float Drag() const { return drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool use);

    bool IsKinematic() const { return kinematic; }
    void SetKinematic(bool kinematic);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    // Moves the body there at once (a kinematic body sweeps there in the next step).
    void SetPose(glm::vec3 position, glm::quat rotation);

    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 velocity);
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    // Simulated this step (awake, or kinematic and moving).
    bool IsActive() const;
    void Sleep();
    void WakeUp();

    // Owner
    ColliderRef PartAt(int index) const override;
    std::uint64_t BodySerial() const override { return serial; }

    btRigidBody& Native() { return *rigid; }
    const btRigidBody& Native() const { return *rigid; }

private:
    void Rebuild(); // out of the world, new shape and mass, back in
    void ApplyMassAndFlags();
    void AddToWorld();
    void RemoveFromWorld();

    World& world;
    std::uint64_t serial;
    std::vector<BodyPart> parts;
    std::shared_ptr<btCollisionShape> empty;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    bool inWorld = false;
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool kinematic = false;
};

} // namespace Engine::Physics
