#include "quorl/play/flow/InGameManager.h"

#include <memory>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "quorl/play/camera/CameraController.h"
#include "quorl/play/flow/PlayableEnd.h"
#include "quorl/play/hud/MainGameUiScene.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/stage/StageManager.h"
#include "quorl/save/SaveDataManager.h"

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
        uiScene->OnNextButtonAsObservable().Subscribe([this](Engine::Rx::Unit) { Next(); }).AddTo(this);

    Engine::Rx::ObserveEveryValueChanged(this, [] { return Shell::State(); })
        .Where([](GameState state) { return state == GameState::GameClear; })
        .Take(1)
        .Subscribe([this](GameState) { ShowInterStetial().AddTo(this); })
        .AddTo(this);
}

void InGameManager::Next()
{
    SaveDataManager::Load();
    const int id = SaveDataManager::SaveData().CurrentStageID;
    if (PlayableEnd::EndsAfter(id))
        return;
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
