#pragma once
// A numbered ball on the stage. Asleep it neither moves nor blocks: only its
// trigger is live. The player ball of the same number merges it (the stage
// ball vanishes, the player's number doubles); a player ball of another
// number, or any ball tagged "Ball", knocks it loose and it becomes a
// physical ball.
//
// Layout: this component and the Rigidbody on the ball object; the colliders
// one level below it (the goal hole finds the ball from there).
#include "engine/core/Component.h"
#include "quorl/play/player/BallNumber.h"

namespace Engine
{
class Collider;
class Rigidbody;
} // namespace Engine

namespace Quorl::Game::Stage
{

class StageBall : public Engine::Component
{
public:
    // The StageBall on a collider's parent, else nullptr.
    static StageBall* FromCollider(const Engine::Collider& collider);

    Player::BallNumber Number() const { return number; }
    void SetNumber(Player::BallNumber value) { number = value; }
    // Knocked loose (solid and moving).
    bool IsAwake() const { return awake; }
    Engine::Rigidbody* Body() const { return ballRigidBody; }
    // Leaves the stage: out of the physics from the next step on (not only
    // at the end of the frame, when its object goes), whatever the frame rate.
    void Vanish();

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "StageBall"; }

protected:
    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void WakeUp();

    Player::BallNumber number = Player::BallNumber::Number2;
    Engine::Collider* ballCollider = nullptr;
    Engine::Collider* ballCollision = nullptr;
    Engine::Rigidbody* ballRigidBody = nullptr;
    bool awake = false;
    bool merged = false;
};

} // namespace Quorl::Game::Stage
