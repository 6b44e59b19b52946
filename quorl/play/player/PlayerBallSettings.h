#pragma once
// Tuning of the player ball: the largest shot impulse, the speed cap while
// the hole pulls, the spacing of trail marks (squared distance) and the
// trail mark's template.
#include <string>

#include "engine/assets/Prefab.h"
#include "engine/core/FieldVisitor.h"
#include "quorl/play/content/StageContent.h"

namespace Quorl::Game
{

class PlayerBallSettings
{
public:
    float AddPower() const { return addPower; }
    void SetAddPower(float value) { addPower = value; }
    float VelocityMax() const { return velocityMax; }
    void SetVelocityMax(float value) { velocityMax = value; }
    float TrailInterval() const { return trailInterval; }
    void SetTrailInterval(float value) { trailInterval = value; }
    const ContentReference<Engine::Prefab>& TrailSphereObjectPrefab() const
    {
        return trailSphereObjectPrefab;
    }
    void SetTrailSphereObjectPrefab(ContentReference<Engine::Prefab> value)
    {
        trailSphereObjectPrefab = std::move(value);
    }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("AddPower", addPower);
        v.Field("VelocityMax", velocityMax);
        v.Field("TrailInterval", trailInterval);
        v.Field("TrailSphereObjectPrefab", trailSphereObjectPrefab.Name);
    }

private:
    float addPower = 10.f;
    float velocityMax = 5.f;
    float trailInterval = 0.25f;
    ContentReference<Engine::Prefab> trailSphereObjectPrefab;
};

} // namespace Quorl::Game
