#pragma once
// Triangle meshes on the CPU side and the built-in primitive shapes that
// renderers draw (balls, boxes, rails, stage pieces, the hole rim).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace Engine
{

struct MeshVertex
{
    glm::vec3 Position{0.f};
    glm::vec3 Normal{0.f, 1.f, 0.f};
    glm::vec2 UV{0.f};
};

struct MeshData
{
    std::vector<MeshVertex> Vertices;
    std::vector<std::uint32_t> Indices; // triangle list, counter-clockwise front faces
};

// Unit-sized shapes centred on the origin, like the editor's primitives:
// sphere of diameter 1, cube of side 1, cylinder and cone of height 2 and
// diameter 1 (cylinder from y=-1 to 1), capsule of height 2, plane 10×10 in
// XZ facing +y, quad 1×1 in XY facing -z (towards a camera looking down +z),
// ring: a flat annulus in XZ from radius 0.35 to 0.5 with a short wall, used
// as the hole rim.
enum class PrimitiveType
{
    Sphere,
    Cube,
    Cylinder,
    Capsule,
    Plane,
    Quad,
    Cone,
    Ring,
};

const char* ToString(PrimitiveType type);
std::optional<PrimitiveType> ParsePrimitiveType(std::string_view name);

// Built once per type and shared (the returned reference stays valid).
const MeshData& Primitive(PrimitiveType type);

MeshData MakeSphere(int slices, int stacks, float radius);
MeshData MakeCylinder(int slices, float radius, float halfHeight);
MeshData MakeCapsule(int slices, int stacks, float radius, float halfHeight);
MeshData MakeCone(int slices, float radius, float height);
MeshData MakeRing(int slices, float innerRadius, float outerRadius, float wallHeight);
MeshData MakeBox(glm::vec3 size);
MeshData MakePlane(float size, int divisions);
MeshData MakeQuad();

} // namespace Engine
