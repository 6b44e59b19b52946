#include "quorl/play/shell/GameShell.h"

#include "quorl/sound/SoundManager.h"
#include "quorl/sound/UniVibration.h"
#include "engine/core/SceneManager.h"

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
    return "?";
}

} // namespace Quorl

namespace Quorl::Game::Shell
{
namespace
{
struct Model
{
    GameState state = GameState::Start;
    int stageId = 1;
    bool isTutorial = false;
    std::int64_t vibrations = 0;
    std::int64_t reloads = 0;
    std::vector<std::string> sounds;
    void (*reloadHandler)() = nullptr;
};

Model& TheModel()
{
    static Model model;
    return model;
}
} // namespace

GameState State()
{
    return TheModel().state;
}

void SetState(GameState state)
{
    TheModel().state = state;
}

void Initialize()
{
    SetState(GameState::Start);
}

void GameClear()
{
    SetState(GameState::GameClear);
}

void EndInterStitial()
{
    SetState(GameState::EndInterstitial);
}

int StageID()
{
    return TheModel().stageId;
}

void SetStageID(int id)
{
    TheModel().stageId = id;
}

bool IsTutorial()
{
    return TheModel().isTutorial;
}

void SetIsTutorial(bool value)
{
    TheModel().isTutorial = value;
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

void PlaySE(const char* name, float pitch)
{
    // Kept short: a long session must not grow the list without bound.
    auto& sounds = TheModel().sounds;
    if (sounds.size() >= 256)
        sounds.erase(sounds.begin());
    sounds.emplace_back(name);
    if (SoundManager* manager = SoundManager::Instance())
        manager->PlaySE(name, false, SoundManager::DefaultVolume, pitch);
}

const std::vector<std::string>& PlayedSounds()
{
    return TheModel().sounds;
}

void ClearPlayedSounds()
{
    TheModel().sounds.clear();
}

void ReloadMainGame()
{
    ++TheModel().reloads;
    if (TheModel().reloadHandler)
    {
        TheModel().reloadHandler();
        return;
    }
    Engine::SceneManager::LoadScene("MainGame");
}

std::int64_t ReloadCount()
{
    return TheModel().reloads;
}

void SetReloadHandler(void (*handler)())
{
    TheModel().reloadHandler = handler;
}

} // namespace Quorl::Game::Shell
