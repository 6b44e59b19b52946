#pragma once
// The in-game UI (the MainGameUi scene): the "STAGE" label, the first-run
// title and tutorial, the restart button after the shot, the clear panel,
// and the stage error line when a stage cannot be built.
//
// The first-run tutorial tells what each touch does: its overlay asks for a
// tap (the touch that dismisses it does not aim), then the aim hint shows
// the pull while aiming is live and no finger is down, until the shot.
// A try that ends at rest shows "TRY AGAIN" until the stage restarts.
#include <string>
#include <string_view>

#include "engine/rx/Observable.h"
#include "qn/core/SingletonComponent.h"
#include "quorl/play/shell/MainGameModel.h"

namespace Engine
{
class Camera;
class GameObject;
namespace UI
{
class Button;
class Text;
} // namespace UI
} // namespace Engine

namespace Quorl
{

namespace Game::UI
{
class GameClearUI;
}

class MainGameUiScene : public QN::SingletonComponent<MainGameUiScene>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::MainGameUiScene";

    void Initialize(Engine::Camera* mainCamera);
    void SetTutorialUI(bool isActive);
    Engine::Rx::Observable<Engine::Rx::Unit> OnNextButtonAsObservable() const;

    // Shows what went wrong with the stage (also logged by the stage manager).
    void ShowError(const std::string& message);
    // The stage's one-line hint (a new course element), shown until the shot; empty hides it.
    void ShowStageHint(const std::string& hint);
    Engine::UI::Text* HintText() const { return hintText; }

    Engine::UI::Button* RestartButton() const { return restartButton; }
    Engine::UI::Text* LevelText() const { return levelText; }
    Game::UI::GameClearUI* GetGameClearUI() const { return gameClearUI; }
    Engine::GameObject* TitleText() const { return titleText; }
    Engine::GameObject* Tutorial() const { return tutorial; }
    Engine::GameObject* AimHint() const { return aimHint; }
    Engine::UI::Text* ErrorText() const { return errorText; }
    Engine::GameObject* TryAgainText() const { return tryAgainText; }
    Engine::GameObject* ClearText() const { return clearText; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "MainGameUiScene"; }

protected:
    void OnDestroy() override;

private:
    void OnStateChanged(GameState state);
    void Restart();
    void ShowAimHint();

    Engine::Camera* uiCamera = nullptr;
    Engine::UI::Button* restartButton = nullptr;
    Engine::UI::Text* levelText = nullptr;
    Game::UI::GameClearUI* gameClearUI = nullptr;
    Engine::GameObject* titleText = nullptr;
    Engine::GameObject* tutorial = nullptr;
    Engine::GameObject* aimHint = nullptr;
    Engine::UI::Text* errorText = nullptr;
    Engine::GameObject* hintPanel = nullptr;
    Engine::UI::Text* hintText = nullptr;
    // The "TRY AGAIN" beat after a try that came to rest short of the hole.
    Engine::GameObject* tryAgainText = nullptr;
    // "CLEAR!" over the confetti from the drop until the clear panel.
    Engine::GameObject* clearText = nullptr;
    Engine::Camera* mainCamera = nullptr;
    bool restartSubscribed = false;
};

} // namespace Quorl
