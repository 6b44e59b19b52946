#pragma once
// A rigid body on a game object: the object is moved by the physics, and the
// colliders on it and below it (down to the next Rigidbody) form its shape.
//
// Moving the object's transform teleports the body before the next step. A
// kinematic body is not moved by forces or gravity: it follows its transform
// and pushes dynamic bodies. The flag can change at any time.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/native/Body.h"

namespace Engine
{

namespace Physics
{
class Simulation;
}

using ForceMode = Physics::ForceMode;

class Collider;

class Rigidbody : public Component
{
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float Mass() const { return mass; }
    void SetMass(float value); // must be greater than 0 (std::invalid_argument)
    // Velocity lost per second, as a fraction (0 = none).
    float Drag() const { return drag; }
    void SetDrag(float value);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float value);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    bool IsKinematic() const { return isKinematic; }
    void SetIsKinematic(bool value);

    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 value);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 value);
    // Force: over the next step; Impulse: an instant change of momentum.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // The body's pose in the world (the transform's, once synchronised).
    glm::vec3 Position() const;
    glm::quat Rotation() const;

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Rigidbody"; }

    // The Bullet body while live (active and enabled), else nullptr.
    Physics::Body* NativeBody() const { return body.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics::Simulation;

    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // Velocity kept while not live (set before the body exists).
    glm::vec3 pendingVelocity{0.f};
    glm::vec3 pendingAngularVelocity{0.f};

    // Kept by the simulation.
    std::unique_ptr<Physics::Body> body;
    std::uint64_t seenVersion = 0;
    bool partsDirty = true;
    std::vector<Collider*> colliders; // attached, in registration order
};

} // namespace Engine
