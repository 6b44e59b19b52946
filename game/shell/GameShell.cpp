/*
 * Lets game code reach the shared MainGameModel through free functions, without holding the model.
 * Game state, stage id and tutorial flag live in that model and are passed straight through. A
 * small private record adds the vibration and reload counts and an optional reload handler, which
 * takes the place of the scene change in ReloadMainGame.
 */
#include "game/shell/GameShell.h"

#include "app/game/MainGameModel.h"
#include "app/scene/SceneLoader.h"
#include "audio/UniVibration.h"

namespace Quorl
{

const char* ToString(GameState state)
{
    switch (state)
    {
    case GameState::Start:
        return "Start";
    case GameState::Main:
        return "Main";
    case GameState::GameOver:
        return "GameOver";
    case GameState::GameClear:
        return "GameClear";
    case GameState::EndInterstitial:
        return "EndInterstitial";
    }
    // Reached only by a value outside the enumerators above, such as a cast integer.
    return "?";
}

} // namespace Quorl

namespace Quorl::Game::Shell
{
namespace
{
struct Model
{
    std::int64_t vibrations = 0;
    std::int64_t reloads = 0;
    void (*reloadHandler)() = nullptr;
};

Model& TheModel()
{
    // Built on the first call, so it does not depend on the initialisation order of other statics.
    static Model model;
    return model;
}

MainGameModel& Game()
{
    // The instance must exist before any forwarding function below is called.
    return *MainGameModel::Instance();
}
} // namespace

GameState State()
{
    return Game().GameState();
}

void SetState(GameState state)
{
    Game().SetGameState(state);
}

void Initialize()
{
    Game().Initialize();
}

void GameClear()
{
    Game().GameClear();
}

void EndInterStitial()
{
    Game().EndInterStitial();
}

int StageID()
{
    return Game().StageID();
}

void SetStageID(int id)
{
    Game().SetStageID(id);
}

bool IsTutorial()
{
    return Game().IsTutorial();
}

void SetIsTutorial(bool value)
{
    Game().SetIsTutorial(value);
}

void Vibrate()
{
    ++TheModel().vibrations;
    UniVibration::Vibrate(VibrationType::Short);
}

std::int64_t VibrationCount()
{
    return TheModel().vibrations;
}

void ReloadMainGame()
{
    // Counted before the branch, so handled reloads and real scene changes both show in
    // ReloadCount.
    ++TheModel().reloads;
    if (TheModel().reloadHandler)
    {
        TheModel().reloadHandler();
        return;
    }
    Common::SceneManage::SceneLoader::ChangeScene(Common::SceneManage::SceneName::MainGame);
}

std::int64_t ReloadCount()
{
    return TheModel().reloads;
}

void SetReloadHandler(void (*handler)())
{
    // Passing nullptr brings back the scene change.
    TheModel().reloadHandler = handler;
}

} // namespace Quorl::Game::Shell
