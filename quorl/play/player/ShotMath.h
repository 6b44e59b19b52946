#pragma once
// The numbers behind aiming and shooting, free of any object: the aim from a
// pull, the shot impulse and the capped pull of the hole.
#include <glm/glm.hpp>

#include "quorl/play/player/BallShotData.h"

namespace Quorl::Game::Player::ShotMath
{

// Aim direction from the pull d: (clamp(d.x, ±Dmax) / Dmax, clamp(d.y, ±Dmax) / Amax).
glm::vec2 PulledDirection(glm::vec2 pull, float maxDirectionDistance, float maxAmountDistance);
// Aim power from the pull d: min(|d|, Amax) / Amax.
float PulledAmount(glm::vec2 pull, float maxAmountDistance);

// The shot as an impulse, with A = addPower and b = power × A:
// (clamp(b·dir.x, ±A), b·dir.y, min(b·dir.z, A)) where dir = (Direction.x, dirY, Direction.y).
glm::vec3 ShotImpulse(const BallShotData& shot, float addPower, float dirY = 0.f);

// The hole's pull with a push dropped on each horizontal axis where the ball
// already moves faster than `speedLimit` in the pull's direction.
glm::vec3 CappedPull(glm::vec3 force, glm::vec3 velocity, float speedLimit = 3.f);

// Velocity with x and z each clamped to ±velocityMax; y kept.
glm::vec3 ClampHorizontalVelocity(glm::vec3 velocity, float velocityMax);

} // namespace Quorl::Game::Player::ShotMath
