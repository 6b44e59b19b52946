#pragma once
// The collider kinds: sphere, box, capsule, and a mesh collider over one of
// the primitive meshes (its triangles, or a convex solid). Sizes must be
// greater than zero: a setter throws std::invalid_argument for anything else,
// and a collider loaded with such a size is left out of the physics with an
// error in the log.
#include <string>

#include "engine/physics/Collider.h"

namespace Engine
{

class SphereCollider : public Collider
{
public:
    float Radius() const { return radius; }
    void SetRadius(float value);
    Physics::ShapeDesc Shape() const override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "SphereCollider"; }

private:
    float radius = 0.5f;
};

class BoxCollider : public Collider
{
public:
    glm::vec3 Size() const { return size; }
    void SetSize(glm::vec3 value);
    Physics::ShapeDesc Shape() const override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "BoxCollider"; }

private:
    glm::vec3 size{1.f};
};

class CapsuleCollider : public Collider
{
public:
    float Radius() const { return radius; }
    void SetRadius(float value);
    // Full height, caps included.
    float Height() const { return height; }
    void SetHeight(float value);
    // Axis: 0 x, 1 y, 2 z.
    int Direction() const { return direction; }
    void SetDirection(int value);
    Physics::ShapeDesc Shape() const override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "CapsuleCollider"; }

private:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
};

class MeshCollider : public Collider
{
public:
    // A primitive mesh name: "Cube", "Sphere", "Capsule", "Cylinder", "Cone", "Plane" or "Quad".
    const std::string& Mesh() const { return mesh; }
    void SetMesh(std::string name);
    // Convex solid instead of the triangles. A mesh collider on a rigid body
    // is always convex.
    bool Convex() const { return convex; }
    void SetConvex(bool value);
    Physics::ShapeDesc Shape() const override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "MeshCollider"; }

private:
    std::string mesh = "Cube";
    bool convex = false;
};

} // namespace Engine
