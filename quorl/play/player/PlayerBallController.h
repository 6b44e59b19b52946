#pragma once
// Ties the touch to the ball: aims while the finger is down (with the gauge),
// fires the one shot of the stage on release when the pull reached 20 % of
// full power, and plays the 2048 effect above the ball.
//
// The shot uses the pull held a fixed short time before the finger lifted
// (InputManager::AimLead), so the finger's movement while lifting does not
// count, and is applied at the first fixed step starting at or after the
// release: a release at the same moment gives the same shot at any frame rate.
#include <optional>

#include "engine/core/Component.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/player/BallShotData.h"

namespace Engine
{
class GameObject;
}

namespace Quorl::Game
{
class PlayerBallSettings;
}

namespace Quorl::Game::Player
{

class PlayerBall;
class PlayerInput;
class PlayerTrail;
class PowerGauge;

class PlayerBallController : public Engine::Component
{
public:
    static constexpr float ShotThreshold = 0.2f;

    void Initialize();
    void Activate();

    PlayerBall* GetPlayerBall() const { return playerBallProperty; }
    bool IsShooting() const { return isShooting; }
    bool IsActivated() const { return activated; }
    const BallShotData& CurrentShotData() const { return ballShotData; }
    // The aim the shot used (or will use once its fixed step comes).
    const BallShotData& PreviousShotData() const { return previousShotData; }
    // When the finger that fired the shot lifted (Time::Now's clock); none before.
    std::optional<double> ReleaseTime() const { return releaseTime; }
    // Whether the shot has been applied to the ball.
    bool IsShotApplied() const { return isShooting && !pendingShot; }
    PlayerBallSettings* Settings() const;

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "PlayerBallController"; }

private:
    void Aim();
    void TakeRelease();
    void ApplyDueShot();
    void Release();
    void Decide(double time, glm::vec2 pull, bool canceled);
    void Setup2048Effect();

    ContentReference<PlayerBallSettings> playerBallSettings;
    PlayerBall* playerBall = nullptr;
    PowerGauge* powerGauge = nullptr;
    PlayerTrail* playerTrail = nullptr;
    Engine::GameObject* growEffect = nullptr;

    PlayerBall* playerBallProperty = nullptr;
    PlayerInput* playerInput = nullptr;
    BallShotData ballShotData;
    BallShotData previousShotData;
    bool isShooting = false;
    bool activated = false;
    bool releaseTaken = false;
    std::optional<double> releaseTime;
    std::optional<BallShotData> pendingShot;
};

} // namespace Quorl::Game::Player
