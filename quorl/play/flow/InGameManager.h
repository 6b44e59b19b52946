#pragma once
// Runs one stage: wires the ball, the stage and the camera, holds aiming
// back while the first-run tutorial shows, ends a try whose balls have come
// to rest short of the hole (a "TRY AGAIN" beat, then the stage again) or
// that fell off, records the progress the moment the stage is cleared, plays
// the post-clear interstitial on stages 3, 5, 7 … once the clear has been
// celebrated, and loads the next stage on the next button. It listens to the
// stage's state (MainGameModel) for all of it.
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
    // How long the clear is celebrated (confetti, "CLEAR!") before the
    // interstitial or the clear panel comes.
    static constexpr float CelebrationSeconds = 1.2f;
    // After an ad closes, this long no touch reaches the game.
    static constexpr float AdTouchGuardSeconds = 0.5f;

    Player::PlayerBallController* GetPlayerBallController() const { return playerBallController; }
    Stage::StageManager* GetStageManager() const { return stageManager; }
    CameraController* GetCameraController() const { return cameraController; }
    bool IsStageBuilt() const { return stageBuilt; }
    // The try ended at rest (the restart follows after the beat).
    bool HasTryEnded() const { return restRule.Ended(); }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "InGameManager"; }

protected:
    // The physics waits from the scene's load until the stage is built.
    void Awake() override;
    void OnDestroy() override;

private:
    void Next();
    // Keeps the clear's highest number and stars in the best record and shows them on the panel.
    void RecordResult(MainGameUiScene* uiScene, int stage);
    static void RecordProgress(int clearedStage);
    void WatchRest();
    Engine::Async::Task<> EndTry();

    Player::PlayerBallController* playerBallController = nullptr;
    Stage::StageManager* stageManager = nullptr;
    CameraController* cameraController = nullptr;
    bool stageBuilt = false;
    RestRule restRule;
    bool interstitialStarted = false;
    bool adShowing = false;
    std::vector<Engine::WeakRef<Stage::StageBall>> stageBalls;
};

} // namespace Quorl::Game
