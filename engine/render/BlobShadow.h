#pragma once
// A soft round shadow on the ground below the object (the balls), so its
// height reads: it shrinks and fades as the object rises.
#include "engine/core/Component.h"

namespace Engine
{

class BlobShadow : public Component
{
public:
    float Size = 1.f; // diameter on the ground at contact, world units
    float Opacity = 0.45f;
    float GroundHeight = 0.f; // world y of the surface the shadow lies on
    float FadeHeight = 3.f;   // height above the ground where it has faded out

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "BlobShadow"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
