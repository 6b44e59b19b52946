#pragma once
// The goal hole: pulls the player ball inside GravityRadius towards its
// centre every physics step, clears the stage when the player ball drops
// into its trigger, removes stage balls that fall in, and shows the clear
// effect (2048 or normal) at its centre once the stage reaches
// EndInterstitial.
//
// Layout: this component and the trigger (holeCollider) on the same object.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Engine
{
class Collider;
class GameObject;
class Transform;
} // namespace Engine

namespace Quorl::Game
{
class StageSettings;
}

namespace Quorl::Game::Player
{
class PlayerBall;
}

namespace Quorl::Game::Stage
{

class Hole : public Engine::Component
{
public:
    glm::vec3 GoalPosition() const;
    bool IsPlayerNeared(glm::vec3 playerPos) const;

    void SetPlayerBall(Player::PlayerBall* playerBall, StageSettings* stageSettings,
                       Engine::GameObject* clearEffectObj, Engine::GameObject* clearEffect2048Obj);

    bool Is2048() const { return is2048; }
    // Times the player ball entered the hole.
    int ClearCount() const { return clearCount; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "Hole"; }

protected:
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void Pull();

    Engine::Transform* holeCenterTransform = nullptr;
    Engine::Collider* holeCollider = nullptr;
    StageSettings* stageSettings = nullptr;
    Player::PlayerBall* playerBall = nullptr;
    bool is2048 = false;
    bool connected = false;
    int clearCount = 0;
};

} // namespace Quorl::Game::Stage
