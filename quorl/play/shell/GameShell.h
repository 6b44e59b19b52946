#pragma once
// What the gameplay needs of the app shell: the haptic pulse (UniVibration
// with VibrationType.Short), the sound effects and the reload of the
// MainGame scene through the scene loader. Every gameplay call to the shell
// goes through here, so the gameplay builds and is tested on its own. The
// stage's own state lives in MainGameModel.h.
#include <functional>

#include "engine/core/Signal.h"
#include "quorl/play/shell/MainGameModel.h"

namespace Quorl::Game::Shell
{

// UniVibration.Vibrate(VibrationType.Short).
void Vibrate();
// Told on every pulse (a developer overlay, tests).
Engine::Signal<>& Vibrated();

// The gameplay's sound effects, played through the sound manager when the
// run has one (the shell's clips "Sound/SE/<name>").
inline constexpr const char* TouchSound = "click";
inline constexpr const char* ShotSound = "shot";
inline constexpr const char* MergeSound = "merge";
inline constexpr const char* GoalSound = "goal";
inline constexpr const char* FallSound = "fall";
// `pitch` 1 plays the clip as recorded; 2 an octave up.
void PlaySE(const char* name, float pitch = 1.f);
// Told on every effect asked for, with its name and pitch.
Engine::Signal<const char*, float>& EffectPlayed();

// SceneLoader.ChangeScene(SceneName.MainGame, none, none): the stored (or
// the replayed) stage starts from a fresh load.
void ReloadMainGame();
// Replaces the reload (the app shell installs the scene loader's; the
// solver ends a run there instead). Empty: the scene is loaded directly.
void SetReloadHandler(std::function<void()> handler);

} // namespace Quorl::Game::Shell
