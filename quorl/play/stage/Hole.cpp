/*
 * Runs the goal: a pull on the player ball in the physics step, and the trigger that clears the
 * stage. SetPlayerBall must come first, since it stores the settings the distance test reads and
 * starts both the pull and the clear effect. The trigger reports a clear to MainGameModel, whose
 * Cleared event later comes back here to place the effect. The GameOver state stops both the pull
 * and the trigger.
 */
#include "quorl/play/stage/Hole.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "quorl/play/player/Effects.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/shell/MainGameModel.h"
#include "quorl/play/stage/StageBall.h"
#include "quorl/play/stage/StageSettings.h"

namespace Quorl::Game::Stage
{

glm::vec3 Hole::GoalPosition() const
{
    return holeCenterTransform ? holeCenterTransform->Position() : GetTransform()->Position();
}

bool Hole::IsPlayerNeared(glm::vec3 playerPos) const
{
    // Measured in 3D, height included, and a ball exactly on the radius counts as near. Needs
    // stageSettings to be set.
    return glm::distance(GoalPosition(), playerPos) <= stageSettings->GravityRadius();
}

void Hole::SetPlayerBall(Player::PlayerBall* ball, StageSettings* settings,
                         Engine::GameObject* clearEffectObj, Engine::GameObject* clearEffect2048Obj)
{
    stageSettings = settings;
    playerBall = ball;
    connected = true;
    // Each call adds another pull subscription and another listener, so connect a hole once; a
    // second call would double the force.
    Engine::Rx::EveryFixedUpdate().Subscribe([this](std::int64_t) { Pull(); }).AddTo(this);
    // The confetti bursts as the ball drops in: the celebration comes first.
    MainGameModel::Listen(
        MainGameModel::Instance()->Cleared, this,
        [this, clearEffectObj, clearEffect2048Obj](const StageClear& clear)
        { Player::PlayEffectAt(clear.Is2048 ? clearEffect2048Obj : clearEffectObj, GoalPosition()); });
}

void Hole::Pull()
{
    if (!playerBall || playerBall->IsDestroyed() ||
        MainGameModel::Instance()->GameState() == GameState::GameOver)
        return;
    const glm::vec3 ballPosition = playerBall->GetTransform()->Position();
    if (!IsPlayerNeared(ballPosition))
        return;
    const glm::vec3 v = GoalPosition() - ballPosition;
    const float length = glm::length(v);
    // At the exact centre there is no direction, and the division below would give NaN.
    if (length <= 0.f)
        return;
    // Normalised with the height but applied without it, so the sideways push weakens the further
    // the ball is above or below the centre: offset (3, -4, 0) has length 5, and a force of 10
    // gives 6 along X.
    const glm::vec3 n = v / length;
    const float force = stageSettings->GravityForce();
    playerBall->AddForce(glm::vec3(n.x * force, 0.f, n.z * force));
}

void Hole::OnTriggerEnter(Engine::Collider& other)
{
    // A try that has ended at rest is over: nothing clears it afterwards.
    if (!connected || MainGameModel::Instance()->GameState() == GameState::GameOver)
        return;
    if (Player::PlayerBall* ball = Player::PlayerBall::FromCollider(other))
    {
        ++clearCount;
        Shell::Vibrate();
        Shell::PlaySE(Shell::GoalSound);
        is2048 = ball->GetBallNumber() == Player::BallNumber::Number2048;
        MainGameModel& model = *MainGameModel::Instance();
        model.GameClear(Player::BallNumberValue(ball->GetBallNumber()), is2048);
        const int id = model.StageID();
        if (is2048)
        {
            GameServices::EventAnalytics().Send2048StageEvent(id);
            GameServices::ProgressionAnalytics().Send2048StageEvent(id);
        }
        else
        {
            GameServices::EventAnalytics().SendNot2048StageEvent(id);
            GameServices::ProgressionAnalytics().SendNot2048StageEvent(id);
        }
        return;
    }
    if (StageBall* stageBall = StageBall::FromCollider(other))
        stageBall->Vanish();
}

void Hole::Visit(Engine::FieldVisitor& v)
{
    v.Field("holeCenterTransform", holeCenterTransform);
    v.Field("holeCollider", holeCollider);
}

} // namespace Quorl::Game::Stage
