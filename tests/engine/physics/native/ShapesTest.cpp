/*
 * Checks how shape descriptions are refused or turned into Bullet shapes. A description is first
 * judged by the text ValidateShape returns, then built by CreateShape, which folds the object's
 * scale into the sizes. The built shapes are read back through Bullet's own classes, so the
 * numbers compared are those the simulation collides with.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/physics/native/Shapes.h"

namespace Engine::Physics
{
namespace
{

TEST(ShapesTest, RefusesZeroNegativeAndNonFiniteSizes)
{
    struct Case
    {
        ShapeDesc Desc;
        const char* Expected;
    };
    // A description with no kind set is a sphere, so only the radius is changed here.
    ShapeDesc sphere;
    sphere.Radius = 0.f;
    ShapeDesc negativeSphere;
    negativeSphere.Radius = -1.f;
    ShapeDesc box{.Kind = ShapeKind::Box};
    box.Size = {1.f, 0.f, 1.f};
    ShapeDesc capsule{.Kind = ShapeKind::Capsule};
    capsule.Height = -2.f;
    ShapeDesc axis{.Kind = ShapeKind::Capsule};
    axis.Direction = 3;
    ShapeDesc nanScale;
    nanScale.Scale = {1.f, std::nanf(""), 1.f};
    const Case cases[] = {
        {sphere, "radius must be greater than 0 (got 0)"},
        {negativeSphere, "radius must be greater than 0 (got -1)"},
        {box, "size must be greater than 0 on every axis (got 1, 0, 1)"},
        {capsule, "height must be greater than 0 (got -2)"},
        {axis, "direction must be 0 (x), 1 (y) or 2 (z) (got 3)"},
        {nanScale, "the object's scale is not a finite number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateShape(c.Desc), c.Expected);
    // An empty text means the description is accepted; the default values must pass as they are.
    EXPECT_EQ(ValidateShape(ShapeDesc{}), "");
}

TEST(ShapesTest, ScaleAppliesPerShapeKind)
{
    ShapeDesc sphere;
    sphere.Radius = 0.5f;
    sphere.Scale = {1.f, 3.f, -2.f}; // the largest axis, sign ignored
    auto s = CreateShape(sphere, false);
    EXPECT_FLOAT_EQ(static_cast<btSphereShape&>(*s).getRadius(), 1.5f);

    ShapeDesc box{.Kind = ShapeKind::Box};
    box.Size = {2.f, 1.f, 4.f};
    box.Scale = {-1.f, 2.f, 0.5f};
    auto b = CreateShape(box, false);
    // Bullet keeps a box's half extents less its collision margin, so the margin is added back.
    // Each axis comes to 1: 2 × 1 / 2, 1 × 2 / 2 and 4 × 0.5 / 2.
    const btVector3 half = static_cast<btBoxShape&>(*b).getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(half.x(), 1.f);
    EXPECT_FLOAT_EQ(half.y(), 1.f);
    EXPECT_FLOAT_EQ(half.z(), 1.f);

    ShapeDesc capsule{.Kind = ShapeKind::Capsule};
    capsule.Radius = 0.5f;
    capsule.Height = 2.f;
    capsule.Scale = {2.f, 3.f, 1.f}; // radius from x/z, height from y
    auto c = CreateShape(capsule, false);
    // Bullet's half height leaves out the round caps: the height scales to 2 × 3 = 6, the radius
    // to 0.5 × 2 = 1, and the caps take 2 of the 6.
    auto& cap = static_cast<btCapsuleShape&>(*c);
    EXPECT_FLOAT_EQ(cap.getRadius(), 1.f);
    EXPECT_FLOAT_EQ(cap.getHalfHeight(), 2.f); // (6 − 2) / 2
}

TEST(ShapesTest, MeshPrimitivesAsTrianglesOrConvex)
{
    for (Primitive p : {Primitive::Cube, Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder,
                        Primitive::Cone, Primitive::Plane, Primitive::Quad})
    {
        ASSERT_EQ(ParsePrimitive(PrimitiveName(p)), p);
        const auto& mesh = PrimitiveTriangles(p);
        ASSERT_FALSE(mesh.Indices.empty());
        EXPECT_EQ(mesh.Indices.size() % 3, 0u);
        for (auto i : mesh.Indices)
            EXPECT_LT(i, mesh.Positions.size());
        ShapeDesc d{.Kind = ShapeKind::Mesh, .Mesh = p};
        // Triangles are kept only when the second argument allows them and Convex is off. Bullet's
        // triangle meshes suit static objects, so a shape for a moving body has to come out
        // convex.
        EXPECT_TRUE(CreateShape(d, true)->isConcave()) << PrimitiveName(p);
        EXPECT_TRUE(CreateShape(d, false)->isConvex()) << PrimitiveName(p);
        d.Convex = true;
        EXPECT_TRUE(CreateShape(d, true)->isConvex()) << PrimitiveName(p);
    }
    EXPECT_FALSE(ParsePrimitive("cube"));
}

} // namespace
} // namespace Engine::Physics
