#pragma once
// The game-wide state of the stage being played: its phase, its number and
// whether the tutorial overlay is on. Nothing announces a change; observers
// sample the properties once per frame (Engine::Rx::ObserveEveryValueChanged),
// so two writes within one frame are seen as the last one.
#include "app/game/GameState.h"
#include "core/SingletonClass.h"

namespace Quorl
{

class MainGameModel : public QN::SingletonClass<MainGameModel>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::MainGameModel";

    MainGameModel() = default;

    Quorl::GameState GameState() const { return gameState; }
    void SetGameState(Quorl::GameState value) { gameState = value; }
    // 1-based, copied from the progress record at every stage load.
    int StageID() const { return stageID; }
    void SetStageID(int id) { stageID = id; }
    bool IsTutorial() const { return isTutorial; }
    void SetIsTutorial(bool value) { isTutorial = value; }

    void Initialize() { gameState = GameState::Start; }
    void StartGame() { gameState = GameState::Main; }
    void GameOver() { gameState = GameState::GameOver; }
    void GameClear() { gameState = GameState::GameClear; }
    void EndInterStitial() { gameState = GameState::EndInterstitial; }

private:
    Quorl::GameState gameState = Quorl::GameState::Start;
    int stageID = 0;
    bool isTutorial = false;
};

} // namespace Quorl
