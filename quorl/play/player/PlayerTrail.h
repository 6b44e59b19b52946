#pragma once
// The dotted trail behind the rolling ball: a mark each time the ball has
// moved √TrailInterval from the previous one. Marks stay for the stage.
//
// The mark's template is built from its file once, into a hidden (inactive)
// object of the trail's scene; each mark is a copy of that object, so no mark
// reads the template's file data again.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine
{
class GameObject;
class Prefab;
} // namespace Engine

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

protected:
    void OnDestroy() override;

private:
    // The hidden copy of `prefab`, built on first use; nullptr when it does not build.
    Engine::GameObject* MarkTemplate(const Engine::Prefab& prefab);

    Engine::WeakRef<Engine::GameObject> markTemplate;
    const Engine::Prefab* markTemplateSource = nullptr;
    Engine::Transform* ballTransform = nullptr;
    PlayerBallSettings* settings = nullptr;
    glm::vec3 prePosition{0.f};
};

} // namespace Quorl::Game::Player
