#pragma once
// Geometry of the built-in primitive meshes, as far as collision needs it:
// positions and triangles in the mesh's own units.
//
// Cube: 1×1×1 centred on the origin. Sphere: diameter 1. Capsule and
// Cylinder: radius 0.5, height 2 along y. Cone: base radius 0.5 at y = −0.5,
// apex at y = 0.5. Plane: 10×10 in the xz plane facing +y. Quad: 1×1 in the xy
// plane facing −z.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace Engine::Physics
{

enum class Primitive
{
    Cube,
    Sphere,
    Capsule,
    Cylinder,
    Cone,
    Plane,
    Quad,
};

// "Cube", "Sphere", ... (exact spelling); none for anything else.
std::optional<Primitive> ParsePrimitive(std::string_view name);
const char* PrimitiveName(Primitive primitive);

struct TriangleMesh
{
    std::vector<glm::vec3> Positions;
    std::vector<std::uint32_t> Indices; // three per triangle
};

// The primitive's triangles (built once, then shared).
const TriangleMesh& PrimitiveTriangles(Primitive primitive);

} // namespace Engine::Physics
