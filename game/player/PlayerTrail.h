#pragma once
// The dotted trail behind the rolling ball: a mark each time the ball has
// moved √TrailInterval from the previous one. Marks stay for the stage.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Quorl::Game
{
class PlayerBallSettings;
}

namespace Quorl::Game::Player
{

class PlayerBall;

class PlayerTrail : public Engine::Component
{
public:
    void Initialize(PlayerBall* playerBall, PlayerBallSettings* playerBallSettings);
    void CreateTrail(glm::vec3 pos, PlayerBallSettings* playerBallSettings);

    std::size_t MarkCount() const;

    const char* TypeName() const override { return "PlayerTrail"; }

private:
    Engine::Transform* ballTransform = nullptr;
    PlayerBallSettings* settings = nullptr;
    glm::vec3 prePosition{0.f};
};

} // namespace Quorl::Game::Player
