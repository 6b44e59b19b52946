/*
 * Turns a touch into an impulse on the ball in two stages: a release is first decided, then
 * applied on a fixed step. While the finger is down, each update refreshes the aim and the gauge.
 * When it lifts, the pull becomes a pending shot if it is strong enough, and the fixed-step
 * handler hands that to the ball and reports it to the game model. releaseTaken lets one touch be
 * decided once, and isShooting blocks further touches after an accepted shot. Initialize must run
 * before Activate, which subscribes to the input component found there.
 */
#include "quorl/play/player/PlayerBallController.h"

#include <memory>
#include <stdexcept>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "quorl/play/input/InputManager.h"
#include "quorl/play/player/Effects.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallSettings.h"
#include "quorl/play/player/PlayerInput.h"
#include "quorl/play/player/PlayerTrail.h"
#include "quorl/play/player/PowerGauge.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/shell/MainGameModel.h"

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
    pendingShot.reset();
    releaseTime.reset();
    releaseTaken = false;
    Setup2048Effect();
}

void PlayerBallController::Setup2048Effect()
{
    if (!growEffect)
        return;
    // The filter and First let the effect start once, on the first change to 2048; an error in the
    // stream is dropped by the empty handler.
    Engine::Rx::ObserveEveryValueChanged(this, [ball = playerBall] { return ball->Is2048(); })
        .Where([](bool is2048) { return is2048; })
        .First()
        .Subscribe(
            [this](bool)
            {
                const glm::vec3 above{0.f, 1.f, 0.f};
                PlayEffectAt(growEffect, playerBall->GetTransform()->Position() + above);
                // Shared, because the stop condition and the update callback use the same counter
                // after this callback has returned.
                auto elapsed = std::make_shared<float>(0.f);
                // The effect follows the ball for about half a second. The time is tested before
                // it is advanced, so frames of 0.2 s give three updates (0.2, 0.4, 0.6) and then
                // stop.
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

// Call once: a second call would subscribe again and double the touch sound and vibration.
void PlayerBallController::Activate()
{
    activated = true;
    playerInput->OnTouchStartAsObservable()
        .Where([this](Engine::Rx::Unit) { return !isShooting; })
        .Subscribe(
            [this](Engine::Rx::Unit)
            {
                // Arms the decision for the new touch; without this, a touch after a too-weak pull
                // could never shoot.
                releaseTaken = false;
                Shell::Vibrate();
                Shell::PlaySE(Shell::TouchSound);
            })
        .AddTo(this);
    // The release is taken in the first fixed step of its frame (or in its
    // update when the frame has none) and the shot applied in its own step.
    Engine::Rx::EveryFixedUpdate()
        .Subscribe(
            [this](std::int64_t)
            {
                // Taking the release first lets a shot that is already due go out in this same
                // step.
                TakeRelease();
                ApplyDueShot();
            })
        .AddTo(this);
    Engine::Rx::EveryUpdate()
        .Subscribe(
            [this](std::int64_t)
            {
                // Runs before the aim check, so a shot accepted here stops aiming in the same
                // frame.
                TakeRelease();
                if (playerInput->IsTouching() && !isShooting)
                    Aim();
            })
        .AddTo(this);
    playerInput->OnTouchEndAsObservable().Subscribe([this](Engine::Rx::Unit) { Release(); }).AddTo(this);
}

void PlayerBallController::Aim()
{
    // This is the live pull for display; the shot is computed separately from the release's pull,
    // so the two can differ.
    ballShotData = playerInput->ShotFor(Input::InputManager::Acquire()->TouchStartPositionDiff());
    if (powerGauge)
    {
        powerGauge->SetShotData(ballShotData, ballShotData.Power() < ShotThreshold);
        powerGauge->SetActive(true);
    }
}

// Called from both fixed steps and updates; releaseTaken keeps the later calls of a frame from
// deciding the same release again.
void PlayerBallController::TakeRelease()
{
    if (!activated || isShooting || releaseTaken)
        return;
    if (const auto release = Input::InputManager::Acquire()->ReleaseOfThisFrame())
        Decide(release->Time, release->Pull, release->Canceled);
}

// Marks the touch as decided even when it is refused. A weak or cancelled pull leaves isShooting
// false, so the player can try again; the negated comparison also refuses a NaN power.
void PlayerBallController::Decide(double time, glm::vec2 pull, bool canceled)
{
    releaseTaken = true;
    const BallShotData shot = playerInput->ShotFor(pull);
    // A touch taken away by a developer overlay (the log viewer's swipe) is no shot.
    if (canceled || !(shot.Power() >= ShotThreshold))
        return;
    // Set at the decision, not at the impulse, so no new touch can replace the shot while it waits
    // for its step.
    isShooting = true;
    previousShotData = shot;
    releaseTime = time;
    pendingShot = shot;
}

// With steps starting at 1.00 and 1.02, a release at 1.005 waits for the step at 1.02. Clearing
// pendingShot makes the impulse happen once.
void PlayerBallController::ApplyDueShot()
{
    // A tiny tolerance: a release at a step's start belongs to that step.
    if (!pendingShot || Engine::Time::FixedTime() + 1e-9 < *releaseTime)
        return;
    const BallShotData shot = *pendingShot;
    pendingShot.reset();
    playerBall->AddForce(shot);
    MainGameModel::Instance()->FireShot({shot.Direction(), shot.Power(), *releaseTime});
    Shell::Vibrate();
    Shell::PlaySE(Shell::ShotSound);
}

void PlayerBallController::Release()
{
    // A second finger ended the touch: the shot is decided on the pull held
    // before the touch's latest event.
    if (!releaseTaken && !isShooting)
    {
        const Input::InputManager* input = Input::InputManager::Acquire();
        const double time = input->TouchTime();
        Decide(time, input->PullAt(time - Input::InputManager::AimLead), playerInput->TouchWasCanceled());
    }
    // Hidden on each touch end, including refused pulls and releases already decided by
    // TakeRelease.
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
