#include "quorl/play/shell/MainGameModel.h"

#include "engine/core/Time.h"

namespace Quorl
{
namespace
{
// Changes decided in a fixed step are timed by that step, others by the frame.
double Now()
{
    return Engine::Time::InFixedTimeStep() ? Engine::Time::FixedTime() : Engine::Time::Now();
}
} // namespace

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

void MainGameModel::Initialize(int stageNumber, bool tutorial)
{
    stageId = stageNumber;
    isTutorial = tutorial;
    shot.reset();
    clear.reset();
    fell = false;
    SetGameState(Quorl::GameState::Start);
}

void MainGameModel::SetIsTutorial(bool value)
{
    if (value == isTutorial)
        return;
    isTutorial = value;
    TutorialChanged.Emit(value);
}

void MainGameModel::SetGameState(Quorl::GameState value)
{
    if (value == state)
        return;
    state = value;
    StateChanged.Emit(value);
}

void MainGameModel::FireShot(StageShot value)
{
    value.Time = Now();
    shot = value;
    SetGameState(Quorl::GameState::Main);
    ShotFired.Emit(*shot);
}

void MainGameModel::GameClear(int number, bool is2048)
{
    clear = StageClear{stageId, number, is2048, Now()};
    // Entering again repeats the clear: the phase is told only on a change, the clear every time.
    SetGameState(Quorl::GameState::GameClear);
    Cleared.Emit(*clear);
}

void MainGameModel::Fall()
{
    if (fell)
        return;
    fell = true;
    Fell.Emit();
}

std::optional<int> MainGameModel::TakeReplay()
{
    const std::optional<int> id = replay;
    replay.reset();
    return id;
}

} // namespace Quorl
