#pragma once
// The state of the stage being played, with its one owner: the phase, the
// stage number, the first-run flag, the shot, and how the try ended (the
// clear or the fall). Every change is told once, as it happens, through the
// listener lists below (on the fixed step for what the physics decides); the
// in-game UI, the flow, the hole's effect and the save listen to them.
#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "qn/core/SingletonClass.h"

namespace Quorl
{

// The phases of one stage: Start (loaded, aiming), Main (the shot is on its
// way), GameOver (the try came to rest short of the hole; the stage restarts
// after a beat), GameClear (the ball is in the hole), EndInterstitial (the
// advertisement after the clear is over or skipped).
enum class GameState
{
    Start = 0,
    Main = 1,
    GameOver = 2,
    GameClear = 3,
    EndInterstitial = 4,
};

const char* ToString(GameState state);

// The shot of the stage, as applied to the ball.
struct StageShot
{
    glm::vec2 Direction{0.f};
    float Power = 0.f;
    double ReleaseTime = 0.0; // when the finger lifted (Time::Now's clock)
    double Time = 0.0;        // the fixed step it was applied on
};

// The ball in the hole.
struct StageClear
{
    int StageID = 1;
    int Number = 2; // the ball's number as it dropped in
    bool Is2048 = false;
    double Time = 0.0;
};

class MainGameModel : public QN::SingletonClass<MainGameModel>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::MainGameModel";

    MainGameModel() = default;

    Quorl::GameState GameState() const { return state; }
    // 1-based: the stage being played.
    int StageID() const { return stageId; }
    bool IsTutorial() const { return isTutorial; }
    const std::optional<StageShot>& Shot() const { return shot; }
    const std::optional<StageClear>& Clear() const { return clear; }
    bool HasFallen() const { return fell; }

    // A stage starts: phase Start, its number and first-run flag, no shot, no end.
    void Initialize(int stageNumber, bool tutorial);
    void SetStageID(int id) { stageId = id; }
    void SetIsTutorial(bool value);
    void SetGameState(Quorl::GameState value);
    void StartGame() { SetGameState(Quorl::GameState::Main); }
    void GameOver() { SetGameState(Quorl::GameState::GameOver); }
    void EndInterStitial() { SetGameState(Quorl::GameState::EndInterstitial); }

    // The shot reached the ball: phase Main.
    void FireShot(StageShot value);
    // The ball dropped into the hole: phase GameClear. A ball that leaves the
    // hole and drops in again is cleared again.
    void GameClear(int number, bool is2048);
    // The ball fell off the stage (told once per stage).
    void Fall();

    // Told on every change of phase, with the new phase.
    Engine::Signal<Quorl::GameState> StateChanged{"stage phase listener"};
    Engine::Signal<const StageShot&> ShotFired{"stage shot listener"};
    Engine::Signal<const StageClear&> Cleared{"stage clear listener"};
    Engine::Signal<> Fell{"stage fall listener"};
    Engine::Signal<bool> TutorialChanged{"tutorial listener"};

    // A stage the next load plays instead of the stored one (a replay of a
    // stage whose progress is already recorded); taken once.
    void ReplayNext(int id) { replay = id; }
    std::optional<int> TakeReplay();

    // Adds `listener` to `signal` for as long as `owner` lives.
    template <class... Args, class F>
    static void Listen(Engine::Signal<Args...>& signal, Engine::Object* owner, F&& listener)
    {
        const auto id = signal.Add(std::forward<F>(listener));
        owner->AddDestroyListener([&signal, id] { signal.Remove(id); });
    }

private:
    Quorl::GameState state = Quorl::GameState::Start;
    int stageId = 1;
    bool isTutorial = false;
    std::optional<StageShot> shot;
    std::optional<StageClear> clear;
    bool fell = false;
    std::optional<int> replay;
};

} // namespace Quorl
