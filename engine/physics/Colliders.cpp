/*
 * Turns the settings of the sphere, box, capsule and mesh colliders into the ShapeDesc that the
 * simulation builds from. Setters refuse a bad value before it is stored, but Visit hands the
 * fields straight to the visitor, so a loaded value reaches Shape() unchecked and is judged by
 * ValidateShape. Shape() leaves Scale alone; the simulation fills it in from the transform.
 */
#include "engine/physics/Colliders.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/FieldVisitor.h"

namespace Engine
{

using Physics::ShapeDesc;
using Physics::ShapeKind;

void SphereCollider::SetRadius(float value)
{
    // The member pointer names the ShapeDesc entry this value belongs to, so it must match the one
    // Shape() fills from radius.
    SetShapeField(radius, value, &ShapeDesc::Radius);
}

ShapeDesc SphereCollider::Shape() const
{
    return ShapeDesc{.Kind = ShapeKind::Sphere, .Radius = radius};
}

void SphereCollider::Visit(FieldVisitor& v)
{
    Collider::Visit(v);
    v.Field("radius", radius);
}

void BoxCollider::SetSize(glm::vec3 value)
{
    SetShapeField(size, value, &ShapeDesc::Size);
}

ShapeDesc BoxCollider::Shape() const
{
    return ShapeDesc{.Kind = ShapeKind::Box, .Size = size};
}

void BoxCollider::Visit(FieldVisitor& v)
{
    Collider::Visit(v);
    v.Field("size", size);
}

void CapsuleCollider::SetRadius(float value)
{
    SetShapeField(radius, value, &ShapeDesc::Radius);
}

void CapsuleCollider::SetHeight(float value)
{
    SetShapeField(height, value, &ShapeDesc::Height);
}

void CapsuleCollider::SetDirection(int value)
{
    SetShapeField(direction, value, &ShapeDesc::Direction);
}

ShapeDesc CapsuleCollider::Shape() const
{
    return ShapeDesc{.Kind = ShapeKind::Capsule, .Radius = radius, .Height = height, .Direction = direction};
}

void CapsuleCollider::Visit(FieldVisitor& v)
{
    Collider::Visit(v);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("direction", direction);
}

void MeshCollider::SetMesh(std::string name)
{
    // Checked before the assignment, so a throw leaves the old mesh name in place.
    if (!Physics::ParsePrimitive(name))
        throw std::invalid_argument(fmt::format("MeshCollider on '{}': unknown mesh \"{}\" (use Cube, "
                                                "Sphere, Capsule, Cylinder, Cone, Plane or Quad)",
                                                Name(), name));
    mesh = std::move(name);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool value)
{
    convex = value;
    ShapeChanged();
}

ShapeDesc MeshCollider::Shape() const
{
    ShapeDesc d{.Kind = ShapeKind::Mesh, .Convex = convex};
    // Visit can load a name that SetMesh would refuse; it is passed on as text so that the refusal
    // can be logged instead of thrown here.
    if (const auto primitive = Physics::ParsePrimitive(mesh))
        d.Mesh = *primitive;
    else
        d.UnknownMesh = mesh; // refused by ValidateShape
    return d;
}

void MeshCollider::Visit(FieldVisitor& v)
{
    Collider::Visit(v);
    v.Field("mesh", mesh);
    v.Field("convex", convex);
}

} // namespace Engine
