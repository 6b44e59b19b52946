#pragma once
// Angle helpers for 2D directions.
#include <cmath>

#include <glm/glm.hpp>

namespace Quorl::Game::Player
{

struct Vector2Extension
{
    // atan2(dir.y, dir.x) in degrees, −180 … 180.
    static float DirectionToAngle(glm::vec2 dir) { return std::atan2(dir.y, dir.x) * 57.29578f; }
};

} // namespace Quorl::Game::Player
