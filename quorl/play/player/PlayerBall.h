#pragma once
// The player's numbered ball: its value and look, the shot impulse, the
// capped pull used by the goal hole, and the fall check that restarts the
// stage once the ball drops below the stage.
//
// Layout: this component and the Rigidbody on the ball object; the model
// (scaled per value) below it; the collider tagged "Player" below the model.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/input/BallData.h"
#include "quorl/play/player/BallNumber.h"
#include "quorl/play/player/BallShotData.h"

namespace Engine
{
class Animator;
class Collider;
class MeshRenderer;
class Rigidbody;
class TextMesh;
class Transform;
} // namespace Engine

namespace Quorl::Game
{
class PlayerBallSettings;
}

namespace Quorl::Game::Player
{

class PlayerBall : public Engine::Component
{
public:
    // The PlayerBall on a collider's grandparent (the "Player" collider layout), else nullptr.
    static PlayerBall* FromCollider(const Engine::Collider& collider);

    void Initialize(PlayerBallSettings* settings);

    // The shot: an impulse of at most AddPower forward and ±AddPower sideways.
    void AddForce(const BallShotData& ballShotData);
    // The hole's pull: a force over the step, dropped on an axis where the
    // ball already moves faster than 3 units per second that way; afterwards
    // the horizontal velocity is capped at ±VelocityMax per axis.
    void AddForce(glm::vec3 force);

    void SetNumber(BallNumber number);
    void Grow();
    bool IsNumberMatch(BallNumber number) const { return number == ballNumber; }

    BallNumber GetBallNumber() const { return ballNumber; }
    bool Is2048() const { return is2048; }
    void SetIs2048(bool value) { is2048 = value; }
    Engine::Transform* PlayerTransform() const { return playerTransform; }
    void SetPlayerTransform(Engine::Transform* value) { playerTransform = value; }
    Engine::Rigidbody* BallRigidBody() const { return ballRigidBody; }
    glm::vec3 Dir() const { return dir; }
    float GameOverLineY() const { return gameOverLineY; }

    const ContentReference<Input::BallDataList>& BallDataListReference() const { return ballDataList; }
    void SetBallDataList(ContentReference<Input::BallDataList> value) { ballDataList = std::move(value); }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "PlayerBall"; }

private:
    void CheckFall();

    ContentReference<Input::BallDataList> ballDataList;
    Engine::MeshRenderer* meshRenderer = nullptr;
    Engine::Transform* modelTransform = nullptr;
    Engine::Transform* numberTransform = nullptr;
    Engine::TextMesh* numberText = nullptr;
    float gameOverLineY = -10.f;
    // Below this height (under the green's surface) the ball is falling off.
    float fallSoundLineY = -1.f;
    bool fallHeard = false;
    Engine::Animator* playerAnimator = nullptr;

    Engine::Transform* playerTransform = nullptr;
    PlayerBallSettings* playerBallSettings = nullptr;
    Engine::Rigidbody* ballRigidBody = nullptr;
    glm::vec3 dir{0.f};
    BallNumber ballNumber = BallNumber::Number2;
    bool is2048 = false;
    bool fallen = false;
};

} // namespace Quorl::Game::Player
