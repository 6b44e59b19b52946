#pragma once
// Plays one stage headless, the way the MainGame scene does: the gameplay
// scene built from its file, the stage for the stored stage number, the
// in-game manager initialised, and one pull fired through the real touch
// tracker and PlayerBallController (a scripted input timeline), until the
// try ends the way the game ends it (the ball in the hole, fallen off, or
// every ball at rest) or time is up.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/input/InputTimeline.h"

namespace Engine
{
class PreferenceStore;
namespace Testing
{
class FrameRunner;
}
} // namespace Engine

namespace Quorl::Game
{
class InGameManager;
}

namespace Quorl::Tools::Solver
{

// Registers the engine's and the gameplay's components (idempotent).
void RegisterComponents();

// A save-record store in a fresh temporary folder, bound for the run.
class TemporarySaveStore
{
public:
    TemporarySaveStore();
    ~TemporarySaveStore();
    TemporarySaveStore(const TemporarySaveStore&) = delete;
    TemporarySaveStore& operator=(const TemporarySaveStore&) = delete;

    // Stores the progress record with this stage and first-run flag.
    void SetProgress(int stageId, bool isFirst);

private:
    std::filesystem::path folder;
    std::unique_ptr<Engine::PreferenceStore> store;
};

struct ShotOutcome
{
    bool Cleared = false;
    bool Fell = false;
    bool Rested = false; // the try ended at rest short of the hole
    bool Fired = false;  // the pull passed the 20 % threshold
    // From the release to the end of the try (the clearing or falling step,
    // or the step the rest ended it on plus the "TRY AGAIN" beat): fixed-step
    // times, the same at any frame rate. Up to the time limit when nothing ended it.
    double TrySeconds = 0;
    // Every ball where the try ended (name, number, position), as the
    // deciding step left them: the same at any frame rate.
    std::string FinalState;
    int HighestNumber = 2; // 2 … 2048
    int Frames = 0;        // frames simulated after the scene load
    int Merges = 0;        // steps the player's number grew
    int StageBalls = 0;    // stage balls the stage started with
    // Framing: frames in which the shot ball moved on the course, and those of
    // them in which the stage camera showed it off-screen or behind the banner.
    int MovingFrames = 0;
    int OffScreenFrames = 0;
    double SimulatedSeconds = 0;
    std::string Error; // the stage could not be built
};

struct ShotOptions
{
    float FrameTime = 1.f / 30.f;
    // Frame times drawn at random (a fixed seed) between half and one and a
    // half FrameTime: a machine under changing load.
    bool JitteryClock = false;
    float MaxSeconds = 25.f;
    // Where the finger goes down, pixels from the bottom left.
    glm::vec2 TouchStart{270.f, 640.f};
    // The screen the camera projects onto, and the top of the banner strip
    // in pixels from the bottom (BannerStripTop).
    glm::ivec2 Screen{540, 960};
    float BannerTop = 0.f;
    // Called after every frame with the ball's position and number (tracing).
    std::function<void(int frame, glm::vec3 position, int number)> OnFrame;
};

// The timeline of one pull (pixels): down at `startFrame` thirtieths of a
// second, moved in six steps to start − pull, held, lifted; timed, so it
// plays the same at any frame rate.
Engine::InputTimeline PullTimeline(glm::vec2 start, glm::vec2 pull, std::int64_t startFrame = 4);
// A pull given on the 750 × 1334 reference canvas, in pixels of `screen`.
glm::vec2 PullPixels(glm::vec2 referencePull, glm::ivec2 screen);

// The top edge, in pixels from the bottom, of the banner strip the in-game UI
// keeps free (the MainGameUi scene's BannerAreaCanvas laid out on `screen`);
// none, with `error` saying why, when the scene cannot be built or has no
// banner strip: framing cannot be measured then.
std::optional<float> BannerStripTop(glm::ivec2 screen, std::string& error);

// Builds the scenes of `sceneDir` (MainGame.scene.json, MainGameUi.scene.json) on demand.
void UseSceneDirectory(const std::filesystem::path& sceneDir);

// The MainGame scene loaded and set up for the stored stage, the way the
// scene's own component does it; `Manager` is set when the stage was built,
// otherwise `Error` says why not. The caller's runner steps the frames.
struct LoadedStage
{
    Game::InGameManager* Manager = nullptr;
    std::string Error;
};
LoadedStage LoadStoredStage(Engine::Testing::FrameRunner& runner);

// Plays the stored stage once with `timeline` as the touches. The world is
// reset before and after.
ShotOutcome PlayStage(const Engine::InputTimeline& timeline, const ShotOptions& options = {});

} // namespace Quorl::Tools::Solver
