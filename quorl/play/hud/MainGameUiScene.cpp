/*
 * Drives the in-game screen from the state of MainGameModel. Initialize hides the pieces that
 * depend on the state, listens to StateChanged and applies the present state; OnStateChanged then
 * switches the restart button, the clear and try-again texts and the clear panel. On a tutorial
 * run the first touch swaps the title and overlay for the aim hint. References to UI pieces may be
 * null, so they are checked before use and a scene lacking a piece goes without it.
 */
#include "quorl/play/hud/MainGameUiScene.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/operators/Filter.h"
#include "engine/rx/operators/Throttle.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "quorl/play/hud/ButtonStream.h"
#include "quorl/play/hud/GameClearUI.h"
#include "quorl/play/input/InputManager.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/stage/StageManager.h"
#include "quorl/save/SaveDataManager.h"

namespace Quorl
{
using Common::Save::SaveDataManager;

// The model must already hold the stage ID, as the label is set here and not updated later: ID 12
// gives "STAGE12".
void MainGameUiScene::Initialize(Engine::Camera* camera)
{
    mainCamera = camera;
    if (restartButton)
        restartButton->GetGameObject()->SetActive(false);
    Engine::Log::Info("Stage {} shown", MainGameModel::Instance()->StageID());
    if (levelText)
        levelText->SetText("STAGE" + std::to_string(MainGameModel::Instance()->StageID()));
    if (gameClearUI)
        gameClearUI->Hide();
    if (errorText)
        errorText->GetGameObject()->SetActive(false);
    if (aimHint)
        aimHint->SetActive(false);
    if (hintPanel)
        hintPanel->SetActive(false);
    if (tryAgainText)
        tryAgainText->SetActive(false);
    if (clearText)
        clearText->SetActive(false);
    Game::Stage::StageManager::SetErrorListener([this](const std::string& message) { ShowError(message); });
    MainGameModel& model = *MainGameModel::Instance();
    MainGameModel::Listen(model.StateChanged, this, [this](GameState state) { OnStateChanged(state); });
    // Handles the state the model is already in, so the screen does not depend on a change still
    // to come.
    OnStateChanged(model.GameState());
    if (model.IsTutorial())
        SetTutorialUI(true);
}

void MainGameUiScene::OnStateChanged(GameState state)
{
    // The restart button keeps its state here, which is why Restart also deals with a cleared
    // stage.
    if (state == GameState::GameClear)
    {
        if (clearText)
            clearText->SetActive(true);
        return;
    }
    if (state == GameState::EndInterstitial)
    {
        Engine::Log::Info("Stage {} cleared", MainGameModel::Instance()->StageID());
        if (clearText)
            clearText->SetActive(false);
        if (gameClearUI)
            gameClearUI->Show();
        return;
    }
    if (state == GameState::GameOver)
    {
        if (tryAgainText)
            tryAgainText->SetActive(true);
        if (restartButton)
            restartButton->GetGameObject()->SetActive(false);
        return;
    }
    if (state == GameState::Main && restartButton)
    {
        restartButton->GetGameObject()->SetActive(true);
        // Main can be entered more than once; a second subscription would run Restart twice per
        // click.
        if (restartSubscribed)
            return;
        restartSubscribed = true;
        // The first click passes and further ones within 30 frames are dropped, so a double tap
        // restarts once. AddTo ends the subscription with this object.
        Game::UI::OnClickAsObservable(restartButton)
            .ThrottleFirstFrame(30)
            .Subscribe([this](Engine::Rx::Unit) { Restart(); })
            .AddTo(this);
    }
}

void MainGameUiScene::Restart()
{
    MainGameModel& model = *MainGameModel::Instance();
    // Taken before ReplayNext and the reload, so both analytics events name the stage being left.
    const int id = model.StageID();
    // On a cleared stage the progress is already recorded: the restart
    // replays this stage and keeps it.
    if (model.Clear())
        model.ReplayNext(id);
    Game::GameServices::EventAnalytics().SendClearStageEvent(id);
    Game::GameServices::ProgressionAnalytics().SendClearStageEvent(id);
    Game::GameServices::EventAnalytics().SendResetEvent();
    Game::GameServices::ProgressionAnalytics().SendResetButtonEvent();
    Game::Shell::ReloadMainGame();
}

// Passing true also arms the first-touch handler; passing false returns before that, so the
// handler can call this method without subscribing again.
void MainGameUiScene::SetTutorialUI(bool isActive)
{
    if (titleText)
        titleText->SetActive(isActive);
    if (tutorial)
        tutorial->SetActive(isActive);
    if (!isActive)
        return;
    // The title goes as soon as a finger is down, and aiming starts then: a
    // first drag on the title screen is already a pull (a tap is too short
    // to shoot).
    Game::Input::InputManager::Acquire()
        ->OnTouchStartAsObservable()
        .Take(1)
        .Subscribe(
            [this](Engine::Rx::Unit)
            {
                // The first run ends at this touch, not at the shot: leaving before shooting does
                // not bring IsFirst back.
                SaveDataManager::Load();
                SaveDataManager::SaveData().IsFirst = false;
                SaveDataManager::Save();
                MainGameModel::Instance()->SetIsTutorial(false);
                SetTutorialUI(false);
                ShowAimHint();
            })
        .AddTo(this);
}

void MainGameUiScene::ShowAimHint()
{
    if (!aimHint)
        return;
    Game::Input::InputManager* input = Game::Input::InputManager::Acquire();
    // Emits when the condition flips, not in every frame. A finger going down hides the hint,
    // lifting it without a shot (the state is still Start) shows it again, and leaving Start hides
    // it.
    Engine::Rx::ObserveEveryValueChanged(
        this, [input]
        { return MainGameModel::Instance()->GameState() == GameState::Start && !input->IsTouching(); })
        .Subscribe([this](bool show) { aimHint->SetActive(show); })
        .AddTo(this);
}

Engine::Rx::Observable<Engine::Rx::Unit> MainGameUiScene::OnNextButtonAsObservable() const
{
    return gameClearUI ? gameClearUI->OnNextButtonAsObservable() : Engine::Rx::Observable<Engine::Rx::Unit>();
}

void MainGameUiScene::ShowError(const std::string& message)
{
    if (!errorText)
        return;
    errorText->SetText(message);
    errorText->GetGameObject()->SetActive(true);
}

void MainGameUiScene::ShowStageHint(const std::string& hint)
{
    if (!hintPanel || !hintText)
        return;
    hintText->SetText(hint);
    if (hint.empty())
    {
        hintPanel->SetActive(false);
        return;
    }
    MainGameModel& model = *MainGameModel::Instance();
    // Follows later changes, while the direct call below sets the panel for the state that holds
    // now.
    MainGameModel::Listen(model.StateChanged, this,
                          [this](GameState state) { hintPanel->SetActive(state == GameState::Start); });
    hintPanel->SetActive(model.GameState() == GameState::Start);
}

void MainGameUiScene::OnDestroy()
{
    // Without this, a later stage error would call ShowError on a destroyed object.
    Game::Stage::StageManager::SetErrorListener(nullptr);
    SingletonComponent::OnDestroy();
}

// mainCamera and restartSubscribed are left out: Initialize is handed the one, and the other is
// run-time state.
void MainGameUiScene::Visit(Engine::FieldVisitor& v)
{
    v.Field("uiCamera", uiCamera);
    v.Field("restartButton", restartButton);
    v.Field("levelText", levelText);
    v.Field("gameClearUI", gameClearUI);
    v.Field("titleText", titleText);
    v.Field("tutorial", tutorial);
    v.Field("aimHint", aimHint);
    v.Field("errorText", errorText);
    v.Field("hintPanel", hintPanel);
    v.Field("hintText", hintText);
    v.Field("tryAgainText", tryAgainText);
    v.Field("clearText", clearText);
}

} // namespace Quorl
