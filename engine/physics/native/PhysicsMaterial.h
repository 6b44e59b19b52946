#pragma once
// Surface of a collider: how it slides and bounces against another one.
#include "engine/core/FieldVisitor.h"

namespace Engine
{

// How the values of the two touching surfaces are combined. When the two
// differ, the one listed later wins (Maximum over Multiply over Minimum over Average).
enum class PhysicsMaterialCombine
{
    Average,
    Minimum,
    Multiply,
    Maximum,
};

struct PhysicsMaterial
{
    float DynamicFriction = 0.6f;
    float StaticFriction = 0.6f;
    float Bounciness = 0.f; // 0 = no bounce, 1 = no energy lost
    // Rolling resistance (a length: the resisting torque per unit of contact
    // force); of two touching surfaces the larger counts. 0: rolls freely.
    float RollingFriction = 0.f;
    PhysicsMaterialCombine FrictionCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine BounceCombine = PhysicsMaterialCombine::Average;

    void Visit(FieldVisitor& v)
    {
        v.Field("dynamicFriction", DynamicFriction);
        v.Field("staticFriction", StaticFriction);
        v.Field("bounciness", Bounciness);
        v.Field("rollingFriction", RollingFriction);
        v.Field("frictionCombine", FrictionCombine);
        v.Field("bounceCombine", BounceCombine);
    }

    bool operator==(const PhysicsMaterial&) const = default;
};

// The combined value of two surfaces.
float CombineMaterialValue(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB);

} // namespace Engine
