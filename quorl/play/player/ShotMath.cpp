/*
 * Stateless arithmetic for aiming, shooting and limiting horizontal motion. The distances passed
 * in are divisors and must be above zero.
 */
#include "quorl/play/player/ShotMath.h"

#include <algorithm>

namespace Quorl::Game::Player::ShotMath
{

glm::vec2 PulledDirection(glm::vec2 pull, float maxDirectionDistance, float maxAmountDistance)
{
    const float dmax = maxDirectionDistance;
    // The axes have different divisors, so the result is not unit length: limits 100 and 200 turn
    // a pull of (150, 100) into (1, 0.5).
    return {std::clamp(pull.x, -dmax, dmax) / dmax, std::clamp(pull.y, -dmax, dmax) / maxAmountDistance};
}

float PulledAmount(glm::vec2 pull, float maxAmountDistance)
{
    return std::min(glm::length(pull), maxAmountDistance) / maxAmountDistance;
}

glm::vec3 ShotImpulse(const BallShotData& shot, float addPower, float dirY)
{
    const glm::vec3 dir{shot.Direction().x, dirY, shot.Direction().y};
    const float a = addPower;
    const float b = shot.Power() * a;
    return {std::clamp(b * dir.x, -a, a), b * dir.y, std::min(b * dir.z, a)};
}

glm::vec3 CappedPull(glm::vec3 force, glm::vec3 velocity, float speedLimit)
{
    // Only a push that adds speed is dropped: at limit 3 and velocity.x 4, a force.x of 1 becomes
    // 0 while -1 still brakes.
    if ((force.x < 0.f && velocity.x < -speedLimit) || (force.x > 0.f && velocity.x > speedLimit))
        force.x = 0.f;
    if ((force.z < 0.f && velocity.z < -speedLimit) || (force.z > 0.f && velocity.z > speedLimit))
        force.z = 0.f;
    return force;
}

glm::vec3 ClampHorizontalVelocity(glm::vec3 velocity, float velocityMax)
{
    // Each axis is clamped alone, so a diagonal can exceed velocityMax: (5, 5) at 4 becomes (4,
    // 4), about 5.66 long.
    velocity.x = std::clamp(velocity.x, -velocityMax, velocityMax);
    velocity.z = std::clamp(velocity.z, -velocityMax, velocityMax);
    return velocity;
}

} // namespace Quorl::Game::Player::ShotMath
