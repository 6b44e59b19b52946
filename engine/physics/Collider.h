#pragma once
// Base of the colliders: a solid or trigger volume that follows its object's
// transform (scale and parents included). A collider belongs to the nearest
// Rigidbody on its object or above it; without one it is static.
//
// Switching a collider off (disabling it or its object) or destroying it
// removes it from the physics at once: it gives no more trigger notifications.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/native/PhysicsMaterial.h"
#include "engine/physics/native/Shapes.h"

namespace Engine
{

class Rigidbody;

namespace Physics
{
class Simulation;
struct ColliderState;
} // namespace Physics

class Collider : public Component
{
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool value);
    // Centre of the volume in the object's local space.
    glm::vec3 Center() const { return center; }
    void SetCenter(glm::vec3 value);
    const PhysicsMaterial& Material() const { return material; }
    void SetMaterial(const PhysicsMaterial& value);

    // The body this collider moves with, nullptr when static (or not live).
    Rigidbody* AttachedRigidbody() const { return attachedBody; }

    void Visit(FieldVisitor& v) override;

    // Kind and size of the volume, without the transform's scale.
    virtual Physics::ShapeDesc Shape() const = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Size fields changed: rebuilt before the next step.
    void ShapeChanged();
    // Throws std::invalid_argument naming the collider when `desc` is refused.
    void CheckShape(const Physics::ShapeDesc& desc) const;
    // Sets one size field: the shape with the new value is checked first (a
    // refused value throws and leaves the collider as it was).
    template <class V> void SetShapeField(V& field, V value, V Physics::ShapeDesc::*member)
    {
        Physics::ShapeDesc desc = Shape();
        desc.*member = value;
        CheckShape(desc);
        field = value;
        ShapeChanged();
    }

private:
    friend class Physics::Simulation;

    bool isTrigger = false;
    glm::vec3 center{0.f};
    PhysicsMaterial material;

    // Kept by the simulation.
    Rigidbody* attachedBody = nullptr;
    std::unique_ptr<Physics::ColliderState> state; // while live
};

} // namespace Engine
