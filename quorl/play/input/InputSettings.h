#pragma once
// Tuning of the aim, in units of the 750 × 1334 reference canvas: the pull
// that gives full power and the pull per axis that gives a full direction
// component.
#include <string>

#include "engine/core/FieldVisitor.h"

namespace Quorl::Game::Input
{

class InputSettings
{
public:
    float MaxAmountDistance() const { return maxAmountDistance; }
    void SetMaxAmountDistance(float value) { maxAmountDistance = value; }
    float MaxDirectionDistance() const { return maxDirectionDistance; }
    void SetMaxDirectionDistance(float value) { maxDirectionDistance = value; }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("MaxAmountDistance", maxAmountDistance);
        v.Field("MaxDirectionDistance", maxDirectionDistance);
    }

    // The aim divides by both distances.
    std::string Validate() const
    {
        if (!(maxAmountDistance > 0.f) || !(maxDirectionDistance > 0.f))
            return "MaxAmountDistance and MaxDirectionDistance must be greater than 0";
        return {};
    }

private:
    float maxAmountDistance = 500.f;
    float maxDirectionDistance = 500.f;
};

} // namespace Quorl::Game::Input
