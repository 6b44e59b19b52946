#include "quorl/play/flow/InGameManager.h"

#include <algorithm>
#include <memory>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "qn/log/QNDebug.h"
#include "quorl/play/camera/CameraController.h"
#include "quorl/play/flow/PlayableEnd.h"
#include "quorl/play/hud/MainGameUiScene.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/stage/StageBall.h"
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
    stageBalls.clear();
    if (Engine::GameObject* stage = stageManager->StageObject())
        for (Stage::StageBall* ball : stage->GetComponentsInChildren<Stage::StageBall>(true))
            stageBalls.emplace_back(ball);
    Engine::Rx::EveryFixedUpdate().Subscribe([this](std::int64_t) { WatchRest(); }).AddTo(this);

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

void InGameManager::WatchRest()
{
    if (Shell::State() != GameState::Main || restRule.Ended())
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
    Shell::SetState(GameState::GameOver);
    // Nothing moves the ball again: no late roll into the hole after the try ended.
    if (Engine::Rigidbody* body = playerBallController->GetPlayerBall()->BallRigidBody())
        body->SetIsKinematic(true);
    GameServices::EventAnalytics().SendContinueEvent();
    GameServices::ProgressionAnalytics().SendContinueEvent();
    co_await Engine::Async::Delay(RestRule::BeatSeconds);
    Shell::ReloadMainGame();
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
        // The framework's debug log, which the log viewer shows; the console
        // keeps its copy for headless runs.
        QN::QNDebug::Log("リザルト突入時のインステ広告 完了");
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
