#pragma once
// One aim: the direction (x sideways, y forward) and the power 0 … 1.
#include <glm/glm.hpp>

namespace Quorl::Game::Player
{

class BallShotData
{
public:
    glm::vec2 Direction() const { return direction; }
    void SetDirection(glm::vec2 value) { direction = value; }
    float Power() const { return power; }
    void SetPower(float value) { power = value; }

    void SetData(glm::vec2 dir, float value)
    {
        power = value;
        direction = dir;
    }

private:
    glm::vec2 direction{0.f};
    float power = 0.f;
};

} // namespace Quorl::Game::Player
