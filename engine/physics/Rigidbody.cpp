/*
 * Keeps a rigid body's settings on the component and passes changes on to the native body while
 * there is one. OnEnable has the simulation create that body from the stored fields and OnDisable
 * has it removed, so a setter works in either state. Velocities survive the change in both
 * directions, while forces, torques and sleep calls need a live body.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/physics/Simulation.h"

namespace Engine
{

Rigidbody::~Rigidbody()
{
    // The simulation holds raw pointers to this component, so a body that is still live must be
    // unregistered before the memory goes.
    if (body)
        Physics::Simulation::Get().Remove(*this);
}

void Rigidbody::SetMass(float value)
{
    // NaN compares false with everything, so the second test alone would let it through.
    if (!std::isfinite(value) || value <= 0.f)
        throw std::invalid_argument(
            fmt::format("Rigidbody on '{}': mass must be greater than 0 (got {})", Name(), value));
    mass = value;
    if (body)
        body->SetMass(value);
}

void Rigidbody::SetDrag(float value)
{
    drag = value;
    if (body)
        body->SetDrag(value);
}

void Rigidbody::SetAngularDrag(float value)
{
    angularDrag = value;
    if (body)
        body->SetAngularDrag(value);
}

void Rigidbody::SetUseGravity(bool value)
{
    useGravity = value;
    if (body)
        body->SetUseGravity(value);
}

void Rigidbody::SetIsKinematic(bool value)
{
    isKinematic = value;
    if (body)
        body->SetKinematic(value);
}

glm::vec3 Rigidbody::Velocity() const
{
    // Steps change the native velocity without touching the pending one, which is refreshed when
    // the body is removed.
    return body ? body->Velocity() : pendingVelocity;
}

void Rigidbody::SetVelocity(glm::vec3 value)
{
    pendingVelocity = value;
    if (body)
        body->SetVelocity(value);
}

glm::vec3 Rigidbody::AngularVelocity() const
{
    return body ? body->AngularVelocity() : pendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(glm::vec3 value)
{
    pendingAngularVelocity = value;
    if (body)
        body->SetAngularVelocity(value);
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode)
{
    // Without a live body the force is dropped, not stored: unlike a velocity set early, it has no
    // effect once the body is enabled.
    if (body)
        body->AddForce(force, mode);
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode)
{
    if (body)
        body->AddTorque(torque, mode);
}

bool Rigidbody::IsSleeping() const
{
    return body && body->IsSleeping();
}

void Rigidbody::Sleep()
{
    if (body)
        body->Sleep();
}

void Rigidbody::WakeUp()
{
    if (body)
        body->WakeUp();
}

glm::vec3 Rigidbody::Position() const
{
    return body ? body->Position() : GetTransform()->Position();
}
glm::quat Rigidbody::Rotation() const
{
    return body ? body->Rotation() : GetTransform()->Rotation();
}

void Rigidbody::Visit(FieldVisitor& v)
{
    v.Field("mass", mass);
    v.Field("drag", drag);
    v.Field("angularDrag", angularDrag);
    v.Field("useGravity", useGravity);
    v.Field("isKinematic", isKinematic);
}

void Rigidbody::OnEnable()
{
    // Visit fills in mass without SetMass's check, so it is repeated before a body is made.
    if (!std::isfinite(mass) || mass <= 0.f)
        throw std::invalid_argument(fmt::format(
            "Rigidbody on '{}': mass must be greater than 0 (got {}); the body stays out of physics", Name(),
            mass));
    Physics::Simulation::Get().Add(*this);
}

void Rigidbody::OnDisable()
{
    Physics::Simulation::Get().Remove(*this);
}

} // namespace Engine
