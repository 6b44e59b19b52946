#include "tools/solver/HeadlessStage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <unistd.h>

#include "quorl/debugconsole/DebugManager.h"
#include "quorl/maingame/MainGameScene.h"
#include "engine/assets/Prefab.h"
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
#include "quorl/play/GameComponents.h"
#include "quorl/play/flow/InGameManager.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/stage/StageManager.h"
#include "qn/persistence/SaveDataContext.h"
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

void RegisterScene(const std::string& name)
{
    Engine::SceneManager::RegisterSceneBuilder(name,
                                               [name](Engine::Scene& scene)
                                               {
                                                   auto& prefab = ScenePrefabs()[name];
                                                   if (!prefab)
                                                       prefab = Engine::Prefab::FromFile(
                                                           SceneDirectory() / (name + ".scene.json"));
                                                   prefab->InstantiateAll(&scene);
                                               });
}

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
    Quorl::Game::RegisterComponents();
    Quorl::DebugManager::Register();
    // The scene's own component; with no scene loader around it stays idle
    // and this harness does its loading steps itself.
    Engine::ComponentRegistry::Register<Quorl::MainGameScene>("MainGameScene");
}

TemporarySaveStore::TemporarySaveStore()
{
    static std::atomic<int> serial{0};
    folder = std::filesystem::temp_directory_path() /
             ("quorl-solver-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(folder);
    store = std::make_unique<Engine::PreferenceStore>(Engine::PreferenceStore::FileInFolder(folder));
    QN::SaveDataContext::SetStore(store.get());
}

TemporarySaveStore::~TemporarySaveStore()
{
    QN::SaveDataContext::SetStore(nullptr);
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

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
    ScenePrefabs().clear();
    RegisterScene("MainGame");
    RegisterScene("MainGameUi");
}

float BannerStripTop(glm::ivec2 screen)
{
    Engine::Graphics::SetTargetSize(screen.x, screen.y);
    Engine::Testing::FrameRunner runner;
    Engine::SceneManager::LoadScene("MainGameUi");
    runner.Step(1);
    auto* banner = Engine::FindObjectOfType<BannerAreaCanvas>();
    if (!banner || !banner->BannerAreaImageTr())
        return 0.f;
    if (auto* canvas = banner->GetComponent<Engine::UI::Canvas>())
        canvas->UpdateLayout();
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
    const glm::vec3 p = camera.WorldToScreenPoint(world);
    return p.z > 0.f && p.x >= 0.f && p.x <= static_cast<float>(options.Screen.x) &&
           p.y >= options.BannerTop && p.y <= static_cast<float>(options.Screen.y);
}
} // namespace

Engine::InputTimeline PullTimeline(glm::vec2 start, glm::vec2 pull, std::int64_t startFrame)
{
    Engine::InputTimeline timeline;
    auto at = [&](std::int64_t frame, std::optional<glm::vec2> position)
    {
        Engine::TimelineFrame f;
        f.Frame = frame;
        if (position)
            f.Touches.push_back({0, *position, false});
        timeline.Frames.push_back(f);
    };
    constexpr int moveFrames = 6;
    at(startFrame, start);
    for (int i = 1; i <= moveFrames; ++i)
        at(startFrame + i, start - pull * (static_cast<float>(i) / moveFrames));
    at(startFrame + moveFrames + 4, std::nullopt);
    return timeline;
}

LoadedStage LoadStoredStage(Engine::Testing::FrameRunner& runner)
{
    using Common::Save::SaveDataManager;
    LoadedStage loaded;
    Engine::SceneManager::LoadScene("MainGame");
    runner.Step(1);

    // What the MainGame scene's component does at load.
    Game::Shell::Initialize();
    SaveDataManager::Load();
    Game::Shell::SetIsTutorial(SaveDataManager::SaveData().IsFirst);
    Game::Shell::SetStageID(SaveDataManager::SaveData().CurrentStageID);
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

    const int maxFrames = static_cast<int>(std::ceil(options.MaxSeconds / options.FrameTime));
    const std::int64_t lastInputFrame = timeline.Frames.empty() ? 0 : timeline.Frames.back().Frame;
    int restFrames = 0;
    for (int frame = 0; frame < maxFrames; ++frame)
    {
        runner.Step(1);
        ++outcome.Frames;
        const int number = Game::Player::BallNumberValue(ball->GetBallNumber());
        if (number > outcome.HighestNumber)
            outcome.Merges += static_cast<int>(std::lround(std::log2(number / outcome.HighestNumber)));
        outcome.HighestNumber = std::max(outcome.HighestNumber, number);
        const glm::vec3 position = ball->GetTransform()->Position();
        if (options.OnFrame)
            options.OnFrame(outcome.Frames, position, outcome.HighestNumber);
        // A ball that has dropped below the course is on its way to the fall
        // restart: nothing is left to frame.
        const glm::vec3 velocity = body->Velocity();
        if (camera && controller->IsShooting() && position.y > -1.f &&
            glm::dot(velocity, velocity) >= 0.0004f)
        {
            ++outcome.MovingFrames;
            if (!InView(*camera, position, options))
                ++outcome.OffScreenFrames;
        }
        if (Game::Shell::State() == GameState::GameClear ||
            Game::Shell::State() == GameState::EndInterstitial)
        {
            outcome.Cleared = true;
            break;
        }
        if (reloadRequested)
        {
            outcome.Fell = true;
            break;
        }
        if (Engine::Time::FrameCount() <= lastInputFrame + 1)
            continue;
        if (!controller->IsShooting())
            break; // released without a shot: nothing more happens
        restFrames = glm::dot(velocity, velocity) < 0.0004f ? restFrames + 1 : 0;
        if (restFrames >= 20)
            break;
    }
    outcome.Fired = controller->IsShooting();
    outcome.SimulatedSeconds = outcome.Frames * static_cast<double>(options.FrameTime);
    Game::Shell::SetReloadHandler(nullptr);
    Engine::Input::Reset();
    return outcome;
}

} // namespace Quorl::Tools::Solver
