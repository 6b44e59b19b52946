#pragma once
// What the gameplay needs of the app shell: the game-wide state of the
// current stage (MainGameModel), the haptic pulse (UniVibration with
// VibrationType.Short) and the reload of the MainGame scene through the scene
// loader. Every gameplay call to the shell goes through here, so the
// gameplay builds and is tested on its own.
#include <cstdint>
#include <string>
#include <vector>

namespace Quorl
{

// The phases of one stage.
enum class GameState
{
    Start = 0,
    Main = 1,
    GameOver = 2,
    GameClear = 3,
    EndInterstitial = 4,
};

const char* ToString(GameState state);

} // namespace Quorl

namespace Quorl::Game::Shell
{

// MainGameModel.Instance.GameState / Initialize / GameClear / EndInterStitial.
GameState State();
void SetState(GameState state);
void Initialize();
void GameClear();
void EndInterStitial();

// MainGameModel.Instance.StageID / IsTutorial.
int StageID();
void SetStageID(int id);
bool IsTutorial();
void SetIsTutorial(bool value);

// UniVibration.Vibrate(VibrationType.Short).
void Vibrate();
// Pulses asked for so far (tests, the debug overlay).
std::int64_t VibrationCount();

// The gameplay's sound effects, played through the sound manager when the
// run has one (the shell's clips "Sound/SE/<name>").
inline constexpr const char* TouchSound = "click";
inline constexpr const char* ShotSound = "shot";
inline constexpr const char* MergeSound = "merge";
inline constexpr const char* GoalSound = "goal";
inline constexpr const char* FallSound = "fall";
// `pitch` 1 plays the clip as recorded; 2 an octave up.
void PlaySE(const char* name, float pitch = 1.f);
// Effects asked for so far, by name, in order (tests).
const std::vector<std::string>& PlayedSounds();
void ClearPlayedSounds();

// SceneLoader.ChangeScene(SceneName.MainGame, none, none): the same stored
// stage starts again from a fresh load.
void ReloadMainGame();
// Reloads asked for so far (tests, the solver).
std::int64_t ReloadCount();

// Replaces the reload (the solver ends a run there instead).
void SetReloadHandler(void (*handler)());

} // namespace Quorl::Game::Shell
