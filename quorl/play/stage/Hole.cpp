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
#include "quorl/play/stage/StageBall.h"
#include "quorl/play/stage/StageSettings.h"
#include "quorl/save/SaveDataManager.h"

namespace Quorl::Game::Stage
{

glm::vec3 Hole::GoalPosition() const
{
    return holeCenterTransform ? holeCenterTransform->Position() : GetTransform()->Position();
}

bool Hole::IsPlayerNeared(glm::vec3 playerPos) const
{
    return glm::distance(GoalPosition(), playerPos) <= stageSettings->GravityRadius();
}

void Hole::SetPlayerBall(Player::PlayerBall* ball, StageSettings* settings,
                         Engine::GameObject* clearEffectObj, Engine::GameObject* clearEffect2048Obj)
{
    stageSettings = settings;
    playerBall = ball;
    connected = true;
    Engine::Rx::EveryFixedUpdate().Subscribe([this](std::int64_t) { Pull(); }).AddTo(this);
    Engine::Rx::ObserveEveryValueChanged(this, [] { return Shell::State(); })
        .Where([](GameState state) { return state == GameState::EndInterstitial; })
        .Subscribe([this, clearEffectObj, clearEffect2048Obj](GameState)
                   { Player::PlayEffectAt(is2048 ? clearEffect2048Obj : clearEffectObj, GoalPosition()); })
        .AddTo(this);
}

void Hole::Pull()
{
    if (!playerBall || playerBall->IsDestroyed() || Shell::State() == GameState::GameOver)
        return;
    const glm::vec3 ballPosition = playerBall->GetTransform()->Position();
    if (!IsPlayerNeared(ballPosition))
        return;
    const glm::vec3 v = GoalPosition() - ballPosition;
    const float length = glm::length(v);
    if (length <= 0.f)
        return;
    const glm::vec3 n = v / length;
    const float force = stageSettings->GravityForce();
    playerBall->AddForce(glm::vec3(n.x * force, 0.f, n.z * force));
}

void Hole::OnTriggerEnter(Engine::Collider& other)
{
    // A try that has ended at rest is over: nothing clears it afterwards.
    if (!connected || Shell::State() == GameState::GameOver)
        return;
    if (Player::PlayerBall* ball = Player::PlayerBall::FromCollider(other))
    {
        ++clearCount;
        Shell::Vibrate();
        Shell::PlaySE(Shell::GoalSound);
        Shell::GameClear();
        is2048 = ball->GetBallNumber() == Player::BallNumber::Number2048;
        Common::Save::SaveDataManager::Load();
        const int id = Common::Save::SaveDataManager::SaveData().CurrentStageID;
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
        Engine::Destroy(stageBall->GetGameObject());
}

void Hole::Visit(Engine::FieldVisitor& v)
{
    v.Field("holeCenterTransform", holeCenterTransform);
    v.Field("holeCollider", holeCollider);
}

} // namespace Quorl::Game::Stage
