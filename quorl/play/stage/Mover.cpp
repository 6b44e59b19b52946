/*
 * Poses moving parts from the time since their start. Start records the placed pose, and each
 * fixed step hands it to the subclass's Pose with the elapsed seconds, so no error builds up from
 * step to step.
 */
#include "quorl/play/stage/Mover.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Quorl::Game::Stage
{

void Mover::Start()
{
    placedPosition = GetTransform()->LocalPosition();
    placedRotation = GetTransform()->LocalRotation();
    started = true;
    Pose(0.f, placedPosition, placedRotation);
}

void Mover::FixedUpdate()
{
    if (!started)
        return;
    ++steps;
    Pose(static_cast<float>(static_cast<double>(steps) * Engine::Time::FixedDeltaTime()), placedPosition,
         placedRotation);
}

void SlidingWall::Pose(float seconds, glm::vec3 placed, glm::quat)
{
    // With period 3 and phase 0 the wall is at full travel after 0.75 s; a period of 0 or less
    // holds it at its phase.
    const float turn = period > 0.f ? seconds / period + phase : phase;
    GetTransform()->SetLocalPosition(placed + travel * std::sin(glm::two_pi<float>() * turn));
}

void SlidingWall::Visit(Engine::FieldVisitor& v)
{
    v.Field("travel", travel);
    v.Field("period", period);
    v.Field("phase", phase);
}

void Spinner::Pose(float seconds, glm::vec3, glm::quat placed)
{
    // Wrapped to under a full turn to keep precision in long runs: 90 degrees per second gives 450
    // at 5 s, hence 90.
    const float angle = glm::radians(std::fmod(degreesPerSecond * seconds, 360.f));
    GetTransform()->SetLocalRotation(placed * glm::angleAxis(angle, glm::vec3(0.f, 1.f, 0.f)));
}

void Spinner::Visit(Engine::FieldVisitor& v)
{
    v.Field("degreesPerSecond", degreesPerSecond);
}

} // namespace Quorl::Game::Stage
