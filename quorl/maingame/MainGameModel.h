#pragma once
// The game-wide state of the stage being played: its phase, its number and
// whether the tutorial overlay is on. The gameplay reaches the same values
// through its shell calls (game/shell), so there is one state. Nothing
// announces a change; observers sample the properties once per frame
// (Engine::Rx::ObserveEveryValueChanged), so two writes within one frame are
// seen as the last one.
#include "quorl/maingame/GameState.h"
#include "qn/core/SingletonClass.h"

namespace Quorl
{

class MainGameModel : public QN::SingletonClass<MainGameModel>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::MainGameModel";

    MainGameModel() = default;

    Quorl::GameState GameState() const { return Game::Shell::State(); }
    void SetGameState(Quorl::GameState value) { Game::Shell::SetState(value); }
    // 1-based, copied from the progress record at every stage load.
    int StageID() const { return Game::Shell::StageID(); }
    void SetStageID(int id) { Game::Shell::SetStageID(id); }
    bool IsTutorial() const { return Game::Shell::IsTutorial(); }
    void SetIsTutorial(bool value) { Game::Shell::SetIsTutorial(value); }

    void Initialize() { SetGameState(Quorl::GameState::Start); }
    void StartGame() { SetGameState(Quorl::GameState::Main); }
    void GameOver() { SetGameState(Quorl::GameState::GameOver); }
    void GameClear() { SetGameState(Quorl::GameState::GameClear); }
    void EndInterStitial() { SetGameState(Quorl::GameState::EndInterstitial); }
};

} // namespace Quorl
