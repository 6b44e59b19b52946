#pragma once
// Stage-wide values of the goal hole: the radius of its pull and the pull's
// strength.
#include "engine/core/FieldVisitor.h"

namespace Quorl::Game
{

class StageSettings
{
public:
    float GravityRadius() const { return gravityRadius; }
    void SetGravityRadius(float value) { gravityRadius = value; }
    float GravityForce() const { return gravityForce; }
    void SetGravityForce(float value) { gravityForce = value; }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("GravityRadius", gravityRadius);
        v.Field("GravityForce", gravityForce);
    }

private:
    float gravityRadius = 1.f;
    float gravityForce = 5.f;
};

} // namespace Quorl::Game
