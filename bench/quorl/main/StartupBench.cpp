// Start-up to the first frame of MainGame, headless: the start-up hook loads
// the start-up data, the services come up, Boot runs its sequence and asks
// for MainGame. Beside it, the bare engine work of the same path: reading the
// two scene files and building them with the scene manager, no services.
// Peak memory of the process is reported as a counter (kilobytes).
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/addressables/Addressables.h"
#include "engine/assets/PrefabSceneSource.h"
#include "engine/assets/Resources.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/LogSink.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/net/WebRequest.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderPipeline.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UIPass.h"
#include "qn/persistence/SaveDataContext.h"
#include "quorl/boot/AppShell.h"
#include "quorl/boot/RuntimeInitializer.h"

namespace
{

const std::filesystem::path Content = QUORL_CONTENT_DIR;

struct Environment
{
    Environment()
    {
        Engine::Log::SetLevel(Engine::Log::Level::Error);
        // What the game's start-up registers for these scenes: the engine's
        // render, UI and physics types, the app shell and the gameplay's
        // components (MainGame's camera, stage and ball objects need them).
        Engine::RenderPipeline::Register();
        Engine::UI::UIPass::Register();
        Engine::Physics::Register();
        Quorl::RegisterAppShell();
        Engine::Resources::SetContentDirectory(Content);
        Engine::PrefabSceneSource::Install();
        Engine::FrameHooks::Add(
            Engine::FramePhase::BeforeUpdate, [] { Engine::WebRequest::PollAll(); }, -100);
        folder = std::filesystem::temp_directory_path() / ("quorl-bench-" + std::to_string(::getpid()));
        store = std::make_unique<Engine::PreferenceStore>(Engine::PreferenceStore::FileInFolder(folder));
        QN::SaveDataContext::SetStore(store.get());
    }
    ~Environment()
    {
        QN::SaveDataContext::SetStore(nullptr);
        store.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<Engine::PreferenceStore> store;
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

bool StepUntilMainGame(Engine::Testing::FrameRunner& runner)
{
    for (int i = 0; i < 2000; ++i)
    {
        runner.Step(1);
        if (Engine::SceneManager::GetActiveScene()->Name() == "MainGame")
            return true;
        Engine::WebRequest::Wait(1);
    }
    return false;
}

void ReportPeakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
}

void BM_StartupToMainGame(benchmark::State& state)
{
    Env();
    for (auto _ : state)
    {
        Engine::Testing::FrameRunner runner;
        Engine::Addressables::Initialize(Content / "Addressables");
        Quorl::Common::RuntimeInitializer::InitializeBeforeSceneLoad();
        Engine::SceneManager::LoadScene("Boot");
        if (!StepUntilMainGame(runner))
            state.SkipWithError("MainGame was not reached");
        Engine::Addressables::Shutdown();
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_StartupToMainGame)->Unit(benchmark::kMillisecond);

void BM_BareSceneLoads(benchmark::State& state)
{
    Env();
    for (auto _ : state)
    {
        Engine::Testing::FrameRunner runner;
        Engine::SceneManager::LoadScene("Boot");
        runner.Step(1);
        Engine::SceneManager::LoadScene("MainGame");
        runner.Step(1);
        const Engine::Scene* active = Engine::SceneManager::GetActiveScene();
        benchmark::DoNotOptimize(active);
        if (!active || active->Name() != "MainGame")
        {
            state.SkipWithError("MainGame did not load");
            break;
        }
    }
    ReportPeakMemory(state);
}
BENCHMARK(BM_BareSceneLoads)->Unit(benchmark::kMillisecond);

} // namespace
