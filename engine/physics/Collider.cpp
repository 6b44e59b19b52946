/*
 * Keeps a collider's place in the physics simulation in step with its component life: enabling
 * adds it, disabling removes it, and property setters ask for a rebuild through ShapeChanged(). A
 * non-null `state` marks it as live, so setters on a collider that is not live only store the
 * value.
 */
#include "engine/physics/Collider.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/Simulation.h"

namespace Engine
{

// Defined here because the unique_ptr member needs the complete ColliderState type.
Collider::Collider() = default;

Collider::~Collider()
{
    // Normally gone with OnDisable; a collider destroyed without it must not stay in the world.
    if (state)
        Physics::Simulation::Get().Remove(*this);
}

void Collider::SetIsTrigger(bool value)
{
    // Setting the same value again costs no rebuild.
    if (value == isTrigger)
        return;
    isTrigger = value;
    ShapeChanged();
}

void Collider::SetCenter(glm::vec3 value)
{
    center = value;
    ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& value)
{
    material = value;
    ShapeChanged();
}

void Collider::Visit(FieldVisitor& v)
{
    v.Field("isTrigger", isTrigger);
    v.Field("center", center);
    v.Field("material", material);
}

void Collider::OnEnable()
{
    Physics::Simulation::Get().Add(*this);
}

void Collider::OnDisable()
{
    Physics::Simulation::Get().Remove(*this);
}

void Collider::ShapeChanged()
{
    if (state)
        Physics::Simulation::Get().Rebuild(*this);
}

void Collider::CheckShape(const Physics::ShapeDesc& desc) const
{
    if (const std::string error = Physics::ValidateShape(desc); !error.empty())
        throw std::invalid_argument(fmt::format("{} on '{}': {}", TypeName(), Name(), error));
}

} // namespace Engine
