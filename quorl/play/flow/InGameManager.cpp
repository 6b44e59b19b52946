#include "quorl/play/flow/InGameManager.h"

#include <memory>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "quorl/play/camera/CameraController.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/stage/StageManager.h"
#include "quorl/play/stage/StageStars.h"
#include "quorl/play/hud/GameClearUI.h"
#include "quorl/play/hud/MainGameUiScene.h"
#include "quorl/save/SaveDataManager.h"
#include "quorl/save/StageBestData.h"

namespace Quorl::Game
{
using Common::Save::SaveDataManager;

bool InGameManager::IsInterstitialStage(int stageId)
{
    return stageId >= 3 && stageId % 2 == 1;
}

void InGameManager::Initialize(MainGameUiScene* uiScene)
{
    playerBallController->Initialize();
    stageBuilt = stageManager->Initialize(playerBallController->GetPlayerBall(), cameraController);
    if (!stageBuilt)
        return; // the error is logged and on screen; nothing to play
    cameraController->Initialize(playerBallController->GetPlayerBall()->GetTransform(),
                                 stageManager->GoalPosition());

    if (Shell::IsTutorial())
    {
        Engine::Rx::ObserveEveryValueChanged(this, [] { return Shell::IsTutorial(); })
            .Where([](bool isTutorial) { return !isTutorial; })
            .Take(1)
            .Subscribe([this](bool) { playerBallController->Activate(); })
            .AddTo(this);
    }
    else
    {
        playerBallController->Activate();
    }

    if (uiScene)
    {
        uiScene->ShowStageHint(stageManager->Hint());
        uiScene->OnNextButtonAsObservable().Subscribe([this](Engine::Rx::Unit) { Next(); }).AddTo(this);
    }

    Engine::Rx::ObserveEveryValueChanged(this, [] { return Shell::State(); })
        .Where([](GameState state) { return state == GameState::GameClear; })
        .Take(1)
        .Subscribe(
            [this, uiScene](GameState)
            {
                RecordResult(uiScene);
                ShowInterStetial().AddTo(this);
            })
        .AddTo(this);
}

void InGameManager::RecordResult(MainGameUiScene* uiScene)
{
    const Player::PlayerBall* ball = playerBallController->GetPlayerBall();
    const int highest = 2 << static_cast<int>(ball->GetBallNumber());
    const int merges = static_cast<int>(ball->GetBallNumber()); // the ball starts as a 2
    const int stars =
        Stage::StarsFor(true, merges, stageManager->StageBallCount(), highest, stageManager->TopNumber());
    const int stage = Shell::StageID();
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
    SaveDataManager::Load();
    const int id = SaveDataManager::SaveData().CurrentStageID;
    GameServices::EventAnalytics().SendClearStageEvent(id);
    GameServices::ProgressionAnalytics().SendClearStageEvent(id);
    // Load reads the number as 1…999, so this stays in range; Save caps 1000.
    SaveDataManager::SaveData().CurrentStageID = id + 1;
    SaveDataManager::Save();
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
    const int id = Shell::StageID();
    IInterstitialAds& ads = GameServices::Ads();
    if (IsInterstitialStage(id) && ads.CanAdShowMode())
    {
        Engine::Log::Info("リザルト突入時のインステ広告 再生");
        const std::shared_ptr<bool> playing = StartInterstitial(ads);
        co_await UntilFalse(playing);
        Engine::Log::Info("リザルト突入時のインステ広告 完了");
        Shell::EndInterStitial();
        co_return;
    }
    Shell::EndInterStitial();
    co_await Engine::Async::NextFrame();
}

void InGameManager::Visit(Engine::FieldVisitor& v)
{
    v.Field("playerBallController", playerBallController);
    v.Field("stageManager", stageManager);
    v.Field("cameraController", cameraController);
}

} // namespace Quorl::Game
