#include "quorl/play/player/PlayerBall.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "quorl/play/player/NumberStyle.h"
#include "quorl/play/player/PlayerBallSettings.h"
#include "quorl/play/player/ShotMath.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/shell/MainGameModel.h"

namespace Quorl::Game::Player
{

PlayerBall* PlayerBall::FromCollider(const Engine::Collider& collider)
{
    Engine::Transform* parent = collider.GetTransform()->Parent();
    Engine::Transform* grandparent = parent ? parent->Parent() : nullptr;
    return grandparent ? grandparent->GetGameObject()->GetComponent<PlayerBall>() : nullptr;
}

void PlayerBall::Initialize(PlayerBallSettings* settings)
{
    playerBallSettings = settings;
    playerTransform = GetTransform();
    ballRigidBody = GetGameObject()->GetComponent<Engine::Rigidbody>();
    // The ball waits at its start, out of the simulation, until the shot: how
    // many steps ran before the stage was built (which depends on the frame
    // rate) then changes nothing.
    if (ballRigidBody)
        ballRigidBody->SetIsKinematic(true);
    fallen = false;
    fallHeard = false;
    // On the fixed step, like everything else that decides the outcome.
    Engine::Rx::EveryFixedUpdate().Subscribe([this](std::int64_t) { CheckFall(); }).AddTo(this);
}

void PlayerBall::CheckFall()
{
    // The fall is heard as the ball drops off the green (the reload at the
    // game-over line stops every effect); a ball sinking into the hole has
    // cleared the stage first.
    if (!fallHeard && GetTransform()->Position().y < fallSoundLineY &&
        MainGameModel::Instance()->GameState() != GameState::GameClear &&
        MainGameModel::Instance()->GameState() != GameState::EndInterstitial)
    {
        fallHeard = true;
        Shell::PlaySE(Shell::FallSound);
    }
    // Told once per ball: the restart (the flow's) takes effect on a later
    // frame while the ball keeps falling.
    if (fallen || GetTransform()->Position().y >= gameOverLineY)
        return;
    fallen = true;
    MainGameModel::Instance()->Fall();
}

void PlayerBall::AddForce(const BallShotData& ballShotData)
{
    dir.x = ballShotData.Direction().x;
    dir.z = ballShotData.Direction().y;
    const glm::vec3 force = ShotMath::ShotImpulse(ballShotData, playerBallSettings->AddPower(), dir.y);
    Engine::Log::Info("({:.2f}, {:.2f}, {:.2f})", force.x, force.y, force.z);
    ballRigidBody->SetIsKinematic(false);
    ballRigidBody->AddForce(force, Engine::ForceMode::Impulse);
}

void PlayerBall::AddForce(glm::vec3 force)
{
    const glm::vec3 pushed = ShotMath::CappedPull(force, ballRigidBody->Velocity());
    ballRigidBody->AddForce(pushed, Engine::ForceMode::Force);
    ballRigidBody->SetVelocity(
        ShotMath::ClampHorizontalVelocity(ballRigidBody->Velocity(), playerBallSettings->VelocityMax()));
}

void PlayerBall::SetNumber(BallNumber number)
{
    ballNumber = number;
    Input::BallDataList* list = ballDataList.Get();
    if (!list)
        throw std::runtime_error("PlayerBall: no BallDataList '" + ballDataList.Name + "'");
    const Input::BallData& data = list->DataList.at(static_cast<std::size_t>(number));
    if (meshRenderer)
        meshRenderer->SetSharedMaterial(data.Material);
    if (modelTransform)
    {
        const float s = data.SizeRate * 0.5f;
        modelTransform->SetLocalScale({s, s, s});
    }
    if (numberText)
    {
        numberText->SetText(BallNumberLabel(number));
        NumberStyle::Apply(*numberText, data.NumberColor);
        if (data.NumberSize > 0.f)
            numberText->SetFontSize(data.NumberSize);
    }
    if (number == BallNumber::Number2048)
        is2048 = true;
    if (playerAnimator)
        playerAnimator->Play("Grow");
    Shell::Vibrate();
}

void PlayerBall::Grow()
{
    if (ballNumber != BallNumber::Number2048)
        SetNumber(NextBallNumber(ballNumber));
}

void PlayerBall::Visit(Engine::FieldVisitor& v)
{
    ContentField(v, "ballDataList", ballDataList);
    v.Field("meshRenderer", meshRenderer);
    v.Field("modelTransform", modelTransform);
    v.Field("numberTransform", numberTransform);
    v.Field("numberText", numberText);
    v.Field("gameOverLineY", gameOverLineY);
    v.Field("fallSoundLineY", fallSoundLineY);
    v.Field("playerAnimator", playerAnimator);
}

} // namespace Quorl::Game::Player
