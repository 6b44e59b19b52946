#include "quorl/play/flow/InGameManager.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Simulation.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "qn/log/QNDebug.h"
#include "quorl/play/camera/CameraController.h"
#include "quorl/play/flow/PlayableEnd.h"
#include "quorl/play/hud/GameClearUI.h"
#include "quorl/play/hud/MainGameUiScene.h"
#include "quorl/play/input/InputManager.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/shell/MainGameModel.h"
#include "quorl/play/stage/StageBall.h"
#include "quorl/play/stage/StageManager.h"
#include "quorl/play/stage/StageStars.h"
#include "quorl/save/SaveDataManager.h"
#include "quorl/save/StageBestData.h"

namespace Quorl::Game
{
using Common::Save::SaveDataManager;

bool InGameManager::IsInterstitialStage(int stageId)
{
    return stageId >= 3 && stageId % 2 == 1;
}

void InGameManager::Awake()
{
    Engine::Physics::SetPaused(true);
}

void InGameManager::OnDestroy()
{
    Engine::Physics::SetPaused(false);
    // Left while an ad showed: the touches are the game's again after the guard.
    if (adShowing)
        if (Input::InputManager* input = Input::InputManager::Instance())
            input->IgnoreTouchesUntil(Engine::Time::Now() + AdTouchGuardSeconds);
}

void InGameManager::Initialize(MainGameUiScene* uiScene)
{
    playerBallController->Initialize();
    stageBuilt = stageManager->Initialize(playerBallController->GetPlayerBall(), cameraController);
    // From here on the world steps: the same world at any frame rate.
    Engine::Physics::SetPaused(false);
    if (!stageBuilt)
        return; // the error is logged and on screen; nothing to play
    cameraController->Initialize(playerBallController->GetPlayerBall()->GetTransform(),
                                 stageManager->GoalPosition());
    stageBalls.clear();
    if (Engine::GameObject* stage = stageManager->StageObject())
        for (Stage::StageBall* ball : stage->GetComponentsInChildren<Stage::StageBall>(true))
            stageBalls.emplace_back(ball);
    Engine::Rx::EveryFixedUpdate().Subscribe([this](std::int64_t) { WatchRest(); }).AddTo(this);

    MainGameModel& model = *MainGameModel::Instance();
    if (model.IsTutorial())
        MainGameModel::Listen(model.TutorialChanged, this,
                              [this](bool isTutorial)
                              {
                                  if (!isTutorial && !playerBallController->IsActivated())
                                      playerBallController->Activate();
                              });
    else
        playerBallController->Activate();

    if (uiScene)
    {
        uiScene->ShowStageHint(stageManager->Hint());
        uiScene->OnNextButtonAsObservable().Subscribe([this](Engine::Rx::Unit) { Next(); }).AddTo(this);
    }

    // The clear is kept as it happens: a quit at the clear panel resumes at
    // the next stage. Then the celebration, then the interstitial (once).
    MainGameModel::Listen(model.Cleared, this,
                          [this, uiScene](const StageClear& clear)
                          {
                              RecordProgress(clear.StageID);
                              RecordResult(uiScene, clear.StageID);
                              if (interstitialStarted)
                                  return;
                              interstitialStarted = true;
                              ShowInterStetial().AddTo(this);
                          });
    MainGameModel::Listen(model.Fell, this,
                          []
                          {
                              GameServices::EventAnalytics().SendContinueEvent();
                              GameServices::ProgressionAnalytics().SendContinueEvent();
                              Shell::ReloadMainGame();
                          });
}

void InGameManager::RecordProgress(int clearedStage)
{
    SaveDataManager::Load();
    auto& record = SaveDataManager::SaveData();
    // Never back: a replay of an earlier stage keeps the progress made.
    if (record.CurrentStageID > clearedStage)
        return;
    // Load reads the number as 1…999, so this stays in range; Save caps 1000.
    record.CurrentStageID = clearedStage + 1;
    SaveDataManager::Save();
}

void InGameManager::WatchRest()
{
    if (MainGameModel::Instance()->GameState() != GameState::Main || restRule.Ended())
        return;
    Player::PlayerBall* ball = playerBallController->GetPlayerBall();
    // Below the course a ball is falling: the fall restarts the try, never the rest.
    constexpr float courseFloorY = -1.f;
    float fastest = 0.f;
    if (ball->GetTransform()->Position().y < courseFloorY)
        fastest = RestRule::RestSpeed * 2.f;
    else if (Engine::Rigidbody* body = ball->BallRigidBody())
        fastest = glm::length(body->Velocity());
    for (const auto& weak : stageBalls)
    {
        Stage::StageBall* stageBall = weak.Get();
        if (!stageBall || stageBall->IsDestroyDue() || !stageBall->IsAwake() || !stageBall->Body() ||
            stageBall->GetTransform()->Position().y < courseFloorY)
            continue;
        fastest = std::max(fastest, glm::length(stageBall->Body()->Velocity()));
    }
    if (restRule.Step(fastest, Engine::Time::FixedDeltaTime()))
        EndTry().AddTo(this);
}

Engine::Async::Task<> InGameManager::EndTry()
{
    MainGameModel::Instance()->GameOver();
    // Nothing moves the ball again: no late roll into the hole after the try ended.
    if (Engine::Rigidbody* body = playerBallController->GetPlayerBall()->BallRigidBody())
        body->SetIsKinematic(true);
    GameServices::EventAnalytics().SendContinueEvent();
    GameServices::ProgressionAnalytics().SendContinueEvent();
    co_await Engine::Async::Delay(RestRule::BeatSeconds);
    Shell::ReloadMainGame();
}

void InGameManager::RecordResult(MainGameUiScene* uiScene, int stage)
{
    const Player::PlayerBall* ball = playerBallController->GetPlayerBall();
    const int highest = 2 << static_cast<int>(ball->GetBallNumber());
    const int merges = static_cast<int>(ball->GetBallNumber()); // the ball starts as a 2
    const int stars =
        Stage::StarsFor(true, merges, stageManager->StageBallCount(), highest, stageManager->TopNumber());
    Common::Save::StageBestData best = Common::Save::StageBestData::Load();
    const bool firstClear = best.BestNumber(stage) == 0;
    const bool newBest = best.Record(stage, highest, stars);
    if (newBest)
        best.Save();
    if (uiScene && uiScene->GetGameClearUI())
        uiScene->GetGameClearUI()->SetResult(highest, best.BestNumber(stage), best.BestStars(stage),
                                             newBest && !firstClear);
}

void InGameManager::Next()
{
    // The progress was recorded at the clear: the next load plays the next stage.
    const int id = MainGameModel::Instance()->StageID();
    if (PlayableEnd::EndsAfter(id))
        return;
    GameServices::EventAnalytics().SendClearStageEvent(id);
    GameServices::ProgressionAnalytics().SendClearStageEvent(id);
    Shell::ReloadMainGame();
}

namespace
{
// Starts the interstitial; the flag drops when either callback arrives. Kept
// out of the coroutine body: callbacks built inside a co_await-ing body are
// miscompiled by the compiler in use (their captures released twice).
std::shared_ptr<bool> StartInterstitial(IInterstitialAds& ads)
{
    auto playing = std::make_shared<bool>(true);
    ads.ShowInterstitial([playing] { *playing = false; }, [playing] { *playing = false; });
    return playing;
}

Engine::Async::FrameWait UntilFalse(std::shared_ptr<bool> flag)
{
    return Engine::Async::WaitUntil([flag] { return !*flag; });
}
} // namespace

Engine::Async::Task<> InGameManager::ShowInterStetial()
{
    MainGameModel& model = *MainGameModel::Instance();
    const int id = model.StageID();
    IInterstitialAds& ads = GameServices::Ads();
    if (IsInterstitialStage(id) && ads.CanAdShowMode())
    {
        // The drop is celebrated (confetti, "CLEAR!") before anything covers it.
        co_await Engine::Async::Delay(CelebrationSeconds);
        Engine::Log::Info("リザルト突入時のインステ広告 再生");
        Input::InputManager* input = Input::InputManager::Acquire();
        input->IgnoreTouchesUntil(std::numeric_limits<double>::infinity());
        adShowing = true;
        const std::shared_ptr<bool> playing = StartInterstitial(ads);
        co_await UntilFalse(playing);
        adShowing = false;
        input->IgnoreTouchesUntil(Engine::Time::Now() + AdTouchGuardSeconds);
        // The framework's debug log, which the log viewer shows; the console
        // keeps its copy for headless runs.
        QN::QNDebug::Log("リザルト突入時のインステ広告 完了");
        Engine::Log::Info("リザルト突入時のインステ広告 完了");
        model.EndInterStitial();
        co_return;
    }
    co_await Engine::Async::Delay(CelebrationSeconds);
    model.EndInterStitial();
}

void InGameManager::Visit(Engine::FieldVisitor& v)
{
    v.Field("playerBallController", playerBallController);
    v.Field("stageManager", stageManager);
    v.Field("cameraController", cameraController);
}

} // namespace Quorl::Game
