#pragma once
// Runs one stage: wires the ball, the stage and the camera, holds aiming
// back while the first-run tutorial shows, plays the post-clear interstitial
// on stages 3, 5, 7 … and advances the stored stage on the next button.
#include "engine/async/Task.h"
#include "engine/core/Component.h"

namespace Quorl
{
class MainGameUiScene;
}

namespace Quorl::Game
{

class CameraController;

namespace Player
{
class PlayerBallController;
}
namespace Stage
{
class StageManager;
}

class InGameManager : public Engine::Component
{
public:
    void Initialize(MainGameUiScene* uiScene);
    Engine::Async::Task<> ShowInterStetial();

    // Whether the post-clear interstitial runs for this stage number.
    static bool IsInterstitialStage(int stageId);

    Player::PlayerBallController* GetPlayerBallController() const { return playerBallController; }
    Stage::StageManager* GetStageManager() const { return stageManager; }
    CameraController* GetCameraController() const { return cameraController; }
    bool IsStageBuilt() const { return stageBuilt; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "InGameManager"; }

private:
    void Next();

    Player::PlayerBallController* playerBallController = nullptr;
    Stage::StageManager* stageManager = nullptr;
    CameraController* cameraController = nullptr;
    bool stageBuilt = false;
};

} // namespace Quorl::Game
