#pragma once
// Runs one stage: wires the ball, the stage and the camera, holds aiming
// back while the first-run tutorial shows, ends a try whose balls have come
// to rest short of the hole (a "TRY AGAIN" beat, then the stage again),
// plays the post-clear interstitial on stages 3, 5, 7 … and advances the
// stored stage on the next button.
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "quorl/play/flow/RestRule.h"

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
class StageBall;
class StageManager;
} // namespace Stage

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
    // The try ended at rest (the restart follows after the beat).
    bool HasTryEnded() const { return restRule.Ended(); }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "InGameManager"; }

private:
    void Next();
    void WatchRest();
    Engine::Async::Task<> EndTry();

    Player::PlayerBallController* playerBallController = nullptr;
    Stage::StageManager* stageManager = nullptr;
    CameraController* cameraController = nullptr;
    bool stageBuilt = false;
    RestRule restRule;
    std::vector<Engine::WeakRef<Stage::StageBall>> stageBalls;
};

} // namespace Quorl::Game
