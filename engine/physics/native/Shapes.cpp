/*
 * Checks collider descriptions and turns them into Bullet shapes with the object's scale worked
 * in. ValidateShape comes first, as CreateShape relies on its checks. Solids get their scaled
 * dimensions, while triangle meshes wrap one cached, unscaled tree per primitive. Bullet's spheres
 * and capsules have a single radius, so uneven scales are reduced to the largest axis concerned.
 */
#include "engine/physics/native/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConeShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/physics/native/Convert.h"

namespace Engine::Physics
{
namespace
{

// Zero scale is legal for a transform (hidden or animated objects); the shape
// then shrinks to this instead of degenerating.
constexpr float MinExtent = 1e-4f;

// Thickness given to flat primitives used as convex solids.
constexpr float FlatThickness = 0.01f;

// Mirrored objects have negative scales, which collide like positive ones: (−2, 0, 1) becomes (2,
// 0.0001, 1).
glm::vec3 AbsScale(const ShapeDesc& d)
{
    return glm::max(glm::abs(d.Scale), glm::vec3(MinExtent));
}

float MaxOf(glm::vec3 v)
{
    return std::max({v.x, v.y, v.z});
}

std::shared_ptr<btCollisionShape> Box(glm::vec3 halfExtents, float margin)
{
    auto shape = std::make_shared<btBoxShape>(ToBt(glm::max(halfExtents, glm::vec3(MinExtent))));
    // The box's margin is taken from inside its extents; keep it smaller than the box.
    shape->setMargin(std::min<float>(margin, MaxOf(halfExtents) * 0.5f));
    return shape;
}

std::shared_ptr<btCollisionShape> Capsule(float radius, float height, int axis)
{
    // Bullet wants the length between the cap centres, whereas height includes the caps. Radius
    // 0.5 and height 2 leave 1; height 0.6 would leave −0.4, so it is held at 0 and the capsule
    // becomes a sphere of radius 0.5.
    const float cylinder = std::max(height - 2.f * radius, 0.f);
    switch (axis)
    {
    case 0:
        return std::make_shared<btCapsuleShapeX>(radius, cylinder);
    case 2:
        return std::make_shared<btCapsuleShapeZ>(radius, cylinder);
    default:
        return std::make_shared<btCapsuleShape>(radius, cylinder);
    }
}

// The triangles of a primitive as one shared, unscaled BVH; each collider
// wraps it with its own scale.
std::shared_ptr<btBvhTriangleMeshShape> SharedTriangles(Primitive primitive)
{
    // Bullet copies neither the vertices nor the indices: Shape points to Array, which points into
    // the two vectors. They must live together and stay unchanged once the shape exists.
    struct Entry
    {
        std::unique_ptr<btTriangleIndexVertexArray> Array;
        std::shared_ptr<btBvhTriangleMeshShape> Shape;
        std::vector<btScalar> Vertices;
        std::vector<int> Indices;
    };
    // One slot per primitive, indexed by the enumerator's value. Static, so the trees outlive the
    // scaled shapes that point to them.
    static std::array<Entry, 7> cache;
    auto& entry = cache.at(static_cast<std::size_t>(primitive));
    if (!entry.Shape)
    {
        const auto& mesh = PrimitiveTriangles(primitive);
        for (const auto& p : mesh.Positions)
            entry.Vertices.insert(entry.Vertices.end(), {p.x, p.y, p.z});
        // Copied because the mesh stores unsigned indices and Bullet reads int.
        entry.Indices.assign(mesh.Indices.begin(), mesh.Indices.end());
        // Counts are in triangles and vertices, strides in bytes. Vertices are stored as btScalar
        // so that the stride matches Bullet's precision.
        entry.Array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(entry.Indices.size() / 3), entry.Indices.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(mesh.Positions.size()), entry.Vertices.data(),
            static_cast<int>(3 * sizeof(btScalar)));
        // The last argument asks for quantized, more compact tree bounds.
        entry.Shape = std::make_shared<btBvhTriangleMeshShape>(entry.Array.get(), true);
    }
    return entry.Shape;
}

std::shared_ptr<btCollisionShape> ConvexPrimitive(Primitive primitive, glm::vec3 s)
{
    switch (primitive)
    {
    case Primitive::Cube:
        return Box(0.5f * s, 0.04f);
    case Primitive::Sphere:
        // A sphere cannot be stretched, so the largest axis decides: scale (1, 3, 1) gives radius
        // 1.5.
        return std::make_shared<btSphereShape>(0.5f * MaxOf(s));
    case Primitive::Capsule:
        // The primitive is 2 high, hence 2 × s.y, caps included; the thicker of x and z sets the
        // radius.
        return Capsule(0.5f * std::max(s.x, s.z), 2.f * s.y, 1);
    case Primitive::Cylinder:
        // Bullet takes half extents, and half of the height 2 is 1, so y is the scale itself.
        return std::make_shared<btCylinderShape>(btVector3(0.5f * s.x, s.y, 0.5f * s.z));
    case Primitive::Cone:
    {
        auto cone = std::make_shared<btConeShape>(0.5f, 1.f);
        cone->setLocalScaling(ToBt(s));
        return cone;
    }
    case Primitive::Plane:
        // The thin box is centred on the plane, so its surface lies 0.005 above it, whatever the y
        // scale. The margin of 0.004 stays below that half thickness.
        return Box({5.f * s.x, FlatThickness * 0.5f, 5.f * s.z}, 0.004f);
    case Primitive::Quad:
        return Box({0.5f * s.x, 0.5f * s.y, FlatThickness * 0.5f}, 0.004f);
    }
    return nullptr;
}

} // namespace

std::string ValidateShape(const ShapeDesc& d)
{
    // Refuses NaN and infinity as well as zero and negative values.
    auto positive = [](float value) { return std::isfinite(value) && value > 0.f; };
    switch (d.Kind)
    {
    case ShapeKind::Sphere:
        if (!positive(d.Radius))
            return fmt::format("radius must be greater than 0 (got {})", d.Radius);
        break;
    case ShapeKind::Box:
        if (!positive(d.Size.x) || !positive(d.Size.y) || !positive(d.Size.z))
            return fmt::format("size must be greater than 0 on every axis (got {}, {}, {})", d.Size.x,
                               d.Size.y, d.Size.z);
        break;
    case ShapeKind::Capsule:
        if (!positive(d.Radius))
            return fmt::format("radius must be greater than 0 (got {})", d.Radius);
        // A height below the diameter is accepted here; Capsule shortens the middle part to 0 for
        // it.
        if (!positive(d.Height))
            return fmt::format("height must be greater than 0 (got {})", d.Height);
        if (d.Direction < 0 || d.Direction > 2)
            return fmt::format("direction must be 0 (x), 1 (y) or 2 (z) (got {})", d.Direction);
        break;
    case ShapeKind::Mesh:
        if (!d.UnknownMesh.empty())
            return fmt::format(
                "unknown mesh \"{}\" (use Cube, Sphere, Capsule, Cylinder, Cone, Plane or Quad)",
                d.UnknownMesh);
        break;
    }
    // Only finiteness matters: zero and negative scales pass, because AbsScale deals with them.
    if (!std::isfinite(d.Scale.x) || !std::isfinite(d.Scale.y) || !std::isfinite(d.Scale.z))
        return "the object's scale is not a finite number";
    return {};
}

std::shared_ptr<btCollisionShape> CreateShape(const ShapeDesc& d, bool allowTriangles)
{
    const glm::vec3 s = AbsScale(d);
    switch (d.Kind)
    {
    case ShapeKind::Sphere:
        return std::make_shared<btSphereShape>(d.Radius * MaxOf(s));
    case ShapeKind::Box:
        return Box(0.5f * d.Size * s, 0.04f);
    case ShapeKind::Capsule:
    {
        const int a = d.Direction;
        // Picks the two axes across the capsule. For direction 1 and scale (2, 3, 1) these are z
        // and x, so the factor is 2: radius 0.5 becomes 1 and height 2 becomes 6. The direction
        // must be 0 to 2, or the index leaves the vector.
        const float radiusScale = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
        return Capsule(d.Radius * radiusScale, d.Height * s[a], a);
    }
    case ShapeKind::Mesh:
        if (d.Convex || !allowTriangles)
            return ConvexPrimitive(d.Mesh, s);
        // The wrapper holds a plain pointer to the shared tree, which the static cache keeps
        // alive.
        return std::make_shared<btScaledBvhTriangleMeshShape>(SharedTriangles(d.Mesh).get(), ToBt(s));
    }
    return nullptr;
}

} // namespace Engine::Physics
