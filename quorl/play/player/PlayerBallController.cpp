#include "quorl/play/player/PlayerBallController.h"

#include <memory>
#include <stdexcept>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "quorl/play/player/Effects.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallSettings.h"
#include "quorl/play/player/PlayerInput.h"
#include "quorl/play/player/PlayerTrail.h"
#include "quorl/play/player/PowerGauge.h"
#include "quorl/play/shell/GameShell.h"

namespace Quorl::Game::Player
{

PlayerBallSettings* PlayerBallController::Settings() const
{
    PlayerBallSettings* settings = playerBallSettings.Get();
    if (!settings)
        throw std::runtime_error("PlayerBallController: no PlayerBallSettings '" + playerBallSettings.Name +
                                 "'");
    return settings;
}

void PlayerBallController::Initialize()
{
    if (!playerBall)
        throw std::runtime_error("PlayerBallController: playerBall is not set");
    playerBall->GetGameObject()->SetActive(true);
    playerBallProperty = playerBall;
    playerBall->Initialize(Settings());
    if (playerTrail)
        playerTrail->Initialize(playerBall, Settings());
    playerInput = GetGameObject()->GetComponent<PlayerInput>();
    if (!playerInput)
        throw std::runtime_error("PlayerBallController: no PlayerInput next to the controller");
    ballShotData = BallShotData{};
    previousShotData = BallShotData{};
    Setup2048Effect();
}

void PlayerBallController::Setup2048Effect()
{
    if (!growEffect)
        return;
    Engine::Rx::ObserveEveryValueChanged(this, [ball = playerBall] { return ball->Is2048(); })
        .Where([](bool is2048) { return is2048; })
        .First()
        .Subscribe(
            [this](bool)
            {
                const glm::vec3 above{0.f, 1.f, 0.f};
                PlayEffectAt(growEffect, playerBall->GetTransform()->Position() + above);
                auto elapsed = std::make_shared<float>(0.f);
                Engine::Rx::EveryUpdate()
                    .TakeWhile([elapsed](std::int64_t) { return *elapsed <= 0.5f; })
                    .Subscribe(
                        [this, elapsed, above](std::int64_t)
                        {
                            *elapsed += Engine::Time::DeltaTime();
                            growEffect->GetTransform()->SetPosition(playerBall->GetTransform()->Position() +
                                                                    above);
                        })
                    .AddTo(this);
            },
            [](std::exception_ptr) {})
        .AddTo(this);
}

void PlayerBallController::Activate()
{
    activated = true;
    playerInput->OnTouchStartAsObservable()
        .Where([this](Engine::Rx::Unit) { return !isShooting; })
        .Subscribe(
            [](Engine::Rx::Unit)
            {
                Shell::Vibrate();
                Shell::PlaySE(Shell::TouchSound);
            })
        .AddTo(this);
    Engine::Rx::EveryUpdate()
        .Where([this](std::int64_t) { return playerInput->IsTouching() && !isShooting; })
        .Subscribe([this](std::int64_t) { Aim(); })
        .AddTo(this);
    playerInput->OnTouchEndAsObservable()
        .Where([this](Engine::Rx::Unit) { return !isShooting; })
        .Subscribe([this](Engine::Rx::Unit) { Release(); })
        .AddTo(this);
}

void PlayerBallController::Aim()
{
    previousShotData.SetData(ballShotData.Direction(), ballShotData.Power());
    ballShotData.SetData(playerInput->PulledDirection(), playerInput->PulledAmount());
    if (powerGauge)
    {
        powerGauge->SetShotData(ballShotData);
        powerGauge->SetActive(true);
    }
}

void PlayerBallController::Release()
{
    // A touch taken away by a developer overlay (the log viewer's swipe) is no shot.
    if (!playerInput->TouchWasCanceled() && previousShotData.Power() >= ShotThreshold)
    {
        isShooting = true;
        playerBall->AddForce(previousShotData);
        Shell::SetState(GameState::Main);
        Shell::Vibrate();
        Shell::PlaySE(Shell::ShotSound);
    }
    if (powerGauge)
        powerGauge->SetActive(false);
}

void PlayerBallController::Visit(Engine::FieldVisitor& v)
{
    ContentField(v, "playerBallSettings", playerBallSettings);
    v.Field("playerBall", playerBall);
    v.Field("powerGauge", powerGauge);
    v.Field("playerTrail", playerTrail);
    v.Field("growEffect", growEffect);
}

} // namespace Quorl::Game::Player
