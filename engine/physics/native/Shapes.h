#pragma once
// Collision shapes built from a collider's description and its object's scale.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/physics/native/PrimitiveMesh.h"

class btCollisionShape;

namespace Engine::Physics
{

enum class ShapeKind
{
    Sphere,
    Box,
    Capsule,
    Mesh,
};

struct ShapeDesc
{
    ShapeKind Kind = ShapeKind::Sphere;
    float Radius = 0.5f; // sphere, capsule
    glm::vec3 Size{1.f}; // box
    float Height = 2.f;  // capsule, caps included
    int Direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    Primitive Mesh = Primitive::Cube;
    std::string UnknownMesh; // a mesh name that is no primitive (refused)
    bool Convex = false;     // mesh: convex solid instead of its triangles
    glm::vec3 Scale{1.f};    // the object's scale in the world
};

// Empty when the description can be built; otherwise what is wrong with it,
// e.g. "radius must be greater than 0 (got -1)".
std::string ValidateShape(const ShapeDesc& desc);

// A new shape for the description (which must be valid). Triangle meshes are
// only possible on static colliders; moving bodies get the convex form instead
// (`allowTriangles` false).
std::shared_ptr<btCollisionShape> CreateShape(const ShapeDesc& desc, bool allowTriangles);

} // namespace Engine::Physics
