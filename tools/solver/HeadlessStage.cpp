/*
 * Plays a stage of the game from a scripted touch timeline, stepping frames itself, and reports
 * how the shot ended. RegisterComponents and UseSceneDirectory must run before a scene is loaded,
 * and the stage is chosen through the save record, which TemporarySaveStore keeps in a folder of
 * its own. PlayStage then loads that stage through LoadStoredStage, feeds the input and watches
 * the game state after each fixed step. Scenes, input, save store and reload flag are
 * process-wide, so one process can play only one stage at a time.
 */
#include "tools/solver/HeadlessStage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/assets/Prefab.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIPass.h"
#include "qn/persistence/SaveDataContext.h"
#include "quorl/main/GameTypes.h"
#include "quorl/maingame/MainGameScene.h"
#include "quorl/play/GameComponents.h"
#include "quorl/play/flow/InGameManager.h"
#include "quorl/play/flow/RestRule.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/player/PlayerInput.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/shell/MainGameModel.h"
#include "quorl/play/stage/StageBall.h"
#include "quorl/play/stage/StageManager.h"
#include "quorl/save/SaveDataManager.h"
#include "quorl/services/ads/BannerAreaCanvas.h"

namespace Quorl::Tools::Solver
{
namespace
{
std::filesystem::path& SceneDirectory()
{
    static std::filesystem::path dir;
    return dir;
}

std::map<std::string, std::shared_ptr<Engine::Prefab>>& ScenePrefabs()
{
    static std::map<std::string, std::shared_ptr<Engine::Prefab>> prefabs;
    return prefabs;
}

// Why each scene failed to build the last time it was built (empty: it built).
std::map<std::string, std::string>& SceneErrors()
{
    static std::map<std::string, std::string> errors;
    return errors;
}

void RegisterScene(const std::string& name)
{
    Engine::SceneManager::RegisterSceneBuilder(name,
                                               [name](Engine::Scene& scene)
                                               {
                                                   // The message is kept as well as rethrown, because
                                                   // BannerStripTop reads it after stepping the frame.
                                                   // Clearing it first means that a later successful
                                                   // build leaves no old error.
                                                   std::string& error = SceneErrors()[name];
                                                   error.clear();
                                                   try
                                                   {
                                                       // The scene file is parsed on the first build and
                                                       // reused afterwards. If reading it throws, the entry
                                                       // stays null and the next build tries the file
                                                       // again.
                                                       auto& prefab = ScenePrefabs()[name];
                                                       if (!prefab)
                                                           prefab = Engine::Prefab::FromFile(
                                                               SceneDirectory() / (name + ".scene.json"));
                                                       prefab->InstantiateAll(&scene);
                                                   }
                                                   catch (const std::exception& e)
                                                   {
                                                       error = e.what();
                                                       throw;
                                                   }
                                               });
}

// Set by the game's reload handler in place of a real reload. PlayStage resets it before each play
// and reads it to detect a fall and to end the loop.
bool reloadRequested = false;
void NoteReload()
{
    reloadRequested = true;
}
} // namespace

void RegisterComponents()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Engine::RenderPipeline::Register();
    Engine::UI::UIPass::Register();
    Engine::Physics::Register();
    // What the game registers; the scene's own component (MainGameScene)
    // among them stays idle with no scene loader around, and this harness does
    // its loading steps itself.
    Quorl::RegisterGameTypes();
}

// The process id keeps forked workers apart, and the serial keeps several stores within one
// process apart. A folder left by an earlier process with the same id is removed first, so the
// store starts empty.
TemporarySaveStore::TemporarySaveStore()
{
    static std::atomic<int> serial{0};
    folder = std::filesystem::temp_directory_path() /
             ("quorl-solver-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(folder);
    store = std::make_unique<Engine::PreferenceStore>(Engine::PreferenceStore::FileInFolder(folder));
    QN::SaveDataContext::SetStore(store.get());
}

// The order matters: the save context lets go of the pointer, then the store closes its file, then
// the folder is deleted. The error code overload keeps a failed deletion from throwing out of the
// destructor.
TemporarySaveStore::~TemporarySaveStore()
{
    QN::SaveDataContext::SetStore(nullptr);
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Starts from the default record, so everything except the stage and the first-play flag is reset
// and nothing carries over from an earlier play.
void TemporarySaveStore::SetProgress(int stageId, bool isFirst)
{
    using Common::Save::SaveDataManager;
    auto record = Common::Save::OmbrelJsonSaveData::Default();
    record.CurrentStageID = stageId;
    record.IsFirst = isFirst;
    SaveDataManager::SetSaveData(record);
    SaveDataManager::Save();
}

void UseSceneDirectory(const std::filesystem::path& sceneDir)
{
    SceneDirectory() = sceneDir;
    // Prefabs are cached by scene name alone, so without this the files of the previous folder
    // would still be used.
    ScenePrefabs().clear();
    RegisterScene("MainGame");
    RegisterScene("MainGameUi");
}

// Loads the UI scene at the given screen size and returns the upper edge of the banner in screen
// pixels, the value InView expects as BannerTop. On failure it fills error and returns nothing.
std::optional<float> BannerStripTop(glm::ivec2 screen, std::string& error)
{
    Engine::Graphics::SetTargetSize(screen.x, screen.y);
    Engine::Testing::FrameRunner runner;
    SceneErrors()["MainGameUi"].clear();
    Engine::SceneManager::LoadScene("MainGameUi");
    runner.Step(1);
    const std::string file = (SceneDirectory() / "MainGameUi.scene.json").string();
    if (const std::string& failed = SceneErrors()["MainGameUi"]; !failed.empty())
    {
        error = "cannot build the in-game UI scene " + file + ": " + failed;
        return std::nullopt;
    }
    auto* banner = Engine::FindObjectOfType<BannerAreaCanvas>();
    if (!banner || !banner->BannerAreaImageTr())
    {
        error = "the in-game UI scene " + file + " keeps no banner strip (a BannerAreaCanvas with its image)";
        return std::nullopt;
    }
    // Lays the canvas out before its corners are read, so that they match the target size set
    // above.
    if (auto* canvas = banner->GetComponent<Engine::UI::Canvas>())
        canvas->UpdateLayout();
    // Starting at zero means that a strip lying wholly below the screen covers nothing.
    float top = 0.f;
    for (const glm::vec2 corner : banner->BannerAreaImageTr()->ScreenCorners())
        top = std::max(top, corner.y);
    return top;
}

namespace
{
// Whether the camera shows a world point on the screen above the banner.
bool InView(const Engine::Camera& camera, glm::vec3 world, const ShotOptions& options)
{
    // A point behind the camera can still project to coordinates within the screen, so the depth
    // must be positive too.
    const glm::vec3 p = camera.WorldToScreenPoint(world);
    return p.z > 0.f && p.x >= 0.f && p.x <= static_cast<float>(options.Screen.x) &&
           p.y >= options.BannerTop && p.y <= static_cast<float>(options.Screen.y);
}
} // namespace

glm::vec2 PullPixels(glm::vec2 referencePull, glm::ivec2 screen)
{
    // The smaller ratio wins, so both axes scale alike. On a screen half as wide as the reference
    // canvas but equally high, the scale is 0.5 and a pull of 100 becomes 50 pixels.
    const float scale = std::min(static_cast<float>(screen.x) / Game::Player::PlayerInput::ReferenceCanvas.x,
                                 static_cast<float>(screen.y) / Game::Player::PlayerInput::ReferenceCanvas.y);
    return referencePull * scale;
}

namespace
{
std::string Describe(const char* name, int number, glm::vec3 p)
{
    return fmt::format("{} {} ({:.6f}, {:.6f}, {:.6f})\n", name, number, p.x, p.y, p.z);
}

// The balls of the stage: the player's first, then the stage's by name.
std::string BallsNow(const Game::Player::PlayerBall& ball)
{
    std::string out = Describe("player", Game::Player::BallNumberValue(ball.GetBallNumber()),
                               ball.GetTransform()->Position());
    std::vector<std::string> stage;
    for (const Game::Stage::StageBall* s : Engine::FindObjectsOfType<Game::Stage::StageBall>())
        if (!s->IsDestroyDue() && !s->GetGameObject()->IsDestroyDue())
            stage.push_back(Describe(s->GetGameObject()->Name().c_str(),
                                     Game::Player::BallNumberValue(s->Number()),
                                     s->GetTransform()->Position()));
    // Sorting the finished lines makes the text independent of the order in which the search
    // returns objects, so two plays can be compared as strings.
    std::sort(stage.begin(), stage.end());
    for (const auto& line : stage)
        out += line;
    return out;
}
} // namespace

// Builds a drag that moves against the pull in six equal steps, then a release. With startFrame 10
// the touch starts at frame 10, is halfway at 13, reaches start - pull at 16 and is lifted at 20.
// Times are the frame numbers at 30 per second, so frame 15 is at 0.5 seconds.
Engine::InputTimeline PullTimeline(glm::vec2 start, glm::vec2 pull, std::int64_t startFrame)
{
    Engine::InputTimeline timeline;
    auto at = [&](std::int64_t frame, std::optional<glm::vec2> position)
    {
        Engine::TimelineFrame f;
        f.Frame = frame;
        f.Time = static_cast<double>(frame) / 30.0;
        if (position)
            f.Touches.push_back({0, *position, false});
        timeline.Frames.push_back(f);
    };
    constexpr int moveFrames = 6;
    at(startFrame, start);
    for (int i = 1; i <= moveFrames; ++i)
        at(startFrame + i, start - pull * (static_cast<float>(i) / moveFrames));
    // An entry without touches is the release. It comes four frames after the last move, so the
    // finger rests at full pull first.
    at(startFrame + moveFrames + 4, std::nullopt);
    return timeline;
}

// Does the loading steps in the order they depend on each other: the scene, the save record, the
// model filled from that record, then the manager that builds the stage. Manager is set only when
// the stage was built; otherwise Error says why.
LoadedStage LoadStoredStage(Engine::Testing::FrameRunner& runner)
{
    using Common::Save::SaveDataManager;
    LoadedStage loaded;
    Engine::SceneManager::LoadScene("MainGame");
    runner.Step(1);

    // What the MainGame scene's component does at load.
    SaveDataManager::Load();
    MainGameModel::Instance()->Initialize(SaveDataManager::SaveData().CurrentStageID,
                                          SaveDataManager::SaveData().IsFirst);
    auto* manager = Engine::FindObjectOfType<Game::InGameManager>();
    if (!manager)
    {
        loaded.Error = "the MainGame scene has no InGameManager";
        return loaded;
    }
    manager->Initialize(nullptr);
    if (!manager->IsStageBuilt())
    {
        loaded.Error = manager->GetStageManager()->LoadError();
        return loaded;
    }
    loaded.Manager = manager;
    return loaded;
}

ShotOutcome PlayStage(const Engine::InputTimeline& timeline, const ShotOptions& options)
{
    ShotOutcome outcome;
    Engine::Graphics::SetTargetSize(options.Screen.x, options.Screen.y);
    Engine::Testing::FrameRunner runner(options.FrameTime);
    // Input and reload handler are in place before the stage loads, because loading already steps
    // one frame.
    Engine::Input::Reset();
    Engine::Input::UseTimeline(timeline);
    reloadRequested = false;
    Game::Shell::SetReloadHandler(&NoteReload);
    const LoadedStage loaded = LoadStoredStage(runner);
    if (!loaded.Manager)
    {
        outcome.Error = loaded.Error;
        Game::Shell::SetReloadHandler(nullptr);
        return outcome;
    }
    Game::InGameManager* manager = loaded.Manager;
    Game::Player::PlayerBallController* controller = manager->GetPlayerBallController();
    Game::Player::PlayerBall* ball = controller->GetPlayerBall();
    auto* body = ball->BallRigidBody();
    const Engine::Camera* camera = Engine::Camera::Main();

    // The end of the try, seen from the fixed step that decided it.
    std::optional<double> endTime;
    // The state is checked after each fixed step rather than once per frame, since one frame can
    // hold several steps. The first result is final, so the reload that follows a rest is not
    // counted as a fall. The hook refers to local variables and must be removed before this
    // function returns.
    const auto hook = Engine::FrameHooks::Add(
        Engine::FramePhase::AfterFixedStep,
        [&]
        {
            if (endTime)
                return;
            const GameState state = MainGameModel::Instance()->GameState();
            if (state == GameState::GameClear || state == GameState::EndInterstitial)
                outcome.Cleared = true;
            else if (state == GameState::GameOver)
                outcome.Rested = true;
            else if (reloadRequested)
                outcome.Fell = true;
            else
                return;
            // A rested try is charged the rest beat on top of the time at which the game over
            // state was seen.
            endTime = Engine::Time::FixedTime() + (outcome.Rested ? Game::RestRule::BeatSeconds : 0.0);
            outcome.FinalState = BallsNow(*ball);
        },
        1000);

    const double maxSeconds = options.MaxSeconds;
    const double lastInputTime = timeline.Frames.empty() ? 0.0 : timeline.Frames.back().Time.value_or(0.0);
    const std::int64_t lastInputFrame = timeline.Frames.empty() ? 0 : timeline.Frames.back().Frame;
    outcome.StageBalls = manager->GetStageManager()->StageBallCount();
    std::uint64_t jitter = 0x9E3779B97F4A7C15ull;
    while (Engine::Time::Now() < maxSeconds)
    {
        if (options.JitteryClock)
        {
            // The top 24 bits of the state give u from 0 up to but not including 1, so frame times
            // run from half to one and a half times the nominal one. The start value is fixed, so
            // every play gets the same sequence.
            jitter = jitter * 6364136223846793005ull + 1442695040888963407ull;
            const float u = static_cast<float>(jitter >> 40) / static_cast<float>(1 << 24);
            runner.SetFrameTime(options.FrameTime * (0.5f + u));
        }
        runner.Step(1);
        ++outcome.Frames;
        const int number = Game::Player::BallNumberValue(ball->GetBallNumber());
        // Several merges can fall into one frame. A jump from 2 to 8 is a ratio of 4, whose base-2
        // logarithm counts 2 merges.
        if (number > outcome.HighestNumber)
            outcome.Merges += static_cast<int>(std::lround(std::log2(number / outcome.HighestNumber)));
        outcome.HighestNumber = std::max(outcome.HighestNumber, number);
        const glm::vec3 position = ball->GetTransform()->Position();
        if (options.OnFrame)
            options.OnFrame(outcome.Frames, position, outcome.HighestNumber);
        // A ball that has dropped below the course is on its way to the fall
        // restart: nothing is left to frame.
        const glm::vec3 velocity = body->Velocity();
        // Only frames with the shot under way count. The limit is a squared speed, so 0.0004 means
        // 0.02 units per second, and a slower ball is treated as standing still.
        if (camera && controller->IsShotApplied() && !endTime && position.y > -1.f &&
            glm::dot(velocity, velocity) >= 0.0004f)
        {
            ++outcome.MovingFrames;
            if (!InView(*camera, position, options))
                ++outcome.OffScreenFrames;
        }
        // A cleared or fallen try ends here at once. A rested one keeps running until the game
        // asks for its reload or the time is up.
        if (endTime && (outcome.Cleared || reloadRequested))
            break;
        // Timelines with times are compared with the clock and those without with the frame count.
        // The small margin lets the game handle the release before IsShooting is asked.
        const bool inputDone = timeline.Frames.empty() || timeline.Frames.front().Time
                                   ? Engine::Time::Now() > lastInputTime + 0.1
                                   : Engine::Time::FrameCount() > lastInputFrame + 1;
        if (inputDone && !controller->IsShooting())
            break; // released without a shot: nothing more happens
    }
    Engine::FrameHooks::Remove(hook);
    outcome.Fired = controller->IsShooting();
    // Measured from the release of the shot. A try still undecided when the time ran out is
    // counted up to maxSeconds.
    if (outcome.Fired && controller->ReleaseTime())
        outcome.TrySeconds = endTime.value_or(maxSeconds) - *controller->ReleaseTime();
    outcome.SimulatedSeconds = Engine::Time::Now();
    Game::Shell::SetReloadHandler(nullptr);
    Engine::Input::Reset();
    return outcome;
}

} // namespace Quorl::Tools::Solver
