#pragma once
// Shared pieces of the app-shell tests: a fresh preference store bound to the
// save records, headless frames with the addressable system, the game's
// content folder for templates and scenes, a mixer with room for every sound
// channel, and a scene component that records what the scene loader does.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/PrefabSceneSource.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Mixer.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/UIPass.h"
#include "quorl/boot/AppShell.h"
#include "quorl/boot/BootServices.h"
#include "quorl/play/GameComponents.h"
#include "quorl/scene/BaseScene.h"
#include "quorl/scene/SceneLoader.h"
#include "quorl/scene/StartupProblem.h"
#include "tests/qn/persistence/SaveDataFixture.h"
#include "tests/quorl/assets/AddressableFrames.h"

namespace Quorl::Testing
{

namespace SceneManage = Common::SceneManage;

inline const std::filesystem::path ContentDir = QUORL_CONTENT_DIR;
inline const std::filesystem::path TestData = std::filesystem::path(QUORL_TEST_DATA_DIR) / "app";

// Records its initialisation and load end; can keep its completion back.
class ProbeScene : public SceneManage::BaseScene
{
public:
    bool holdCompletion = false;
    std::function<void()> heldCompletion;
    int initializeCount = 0;
    int loadEndCount = 0;
    std::int64_t initializeFrame = -1;
    float loadEndTime = -1.f;

    const char* TypeName() const override { return "ProbeScene"; }

protected:
    void Initialize(std::function<void()> callBackOnLoaded) override
    {
        ++initializeCount;
        initializeFrame = Engine::Time::FrameCount();
        if (holdCompletion)
            heldCompletion = std::move(callBackOnLoaded);
        else
            callBackOnLoaded();
    }
    void OnLoadEnded() override
    {
        ++loadEndCount;
        loadEndTime = Engine::Time::TimeSinceStart();
    }
};

class AppFixture : public QN::Testing::SaveDataFixture
{
protected:
    void SetUp() override
    {
        SaveDataFixture::SetUp();
        static const bool registered = []
        {
            Engine::RenderPipeline::Register();
            Engine::UI::UIPass::Register();
            Engine::Physics::Register();
            Quorl::RegisterAppShellTypes();
            // The shipped MainGame scenes carry the gameplay objects.
            Quorl::Game::RegisterComponents();
            return true;
        }();
        (void)registered;
        Engine::Resources::SetContentDirectory(ContentDir);
        Engine::PrefabSceneSource::Install();
        Engine::Audio::SetMixer(
            Engine::MakeNullMixer([] { return static_cast<double>(Engine::Time::UnscaledTime()); }, 64));
        frames = std::make_unique<AddressableFrames>(CatalogFolder());
        Common::StartupProblem::Clear();
    }

    void TearDown() override
    {
        Common::StartupProblem::Clear();
        frames.reset();
        for (const std::string& name : builtScenes)
            Engine::SceneManager::UnregisterSceneBuilder(name);
        BootServices::Install({});
        Engine::Audio::SetMixer(nullptr);
        SaveDataFixture::TearDown();
    }

    virtual std::filesystem::path CatalogFolder() const { return ContentDir / "Addressables"; }

    // A scene built in code for this test (instead of its content file).
    void BuildScene(const std::string& name, std::function<void(Engine::Scene&)> builder)
    {
        Engine::SceneManager::RegisterSceneBuilder(name, std::move(builder));
        builtScenes.push_back(name);
    }
    // A scene whose one object carries a ProbeScene; `probe` is set to it at every load.
    void BuildProbeScene(const std::string& name, ProbeScene*& probe, bool holdCompletion = false)
    {
        BuildScene(name,
                   [&probe, holdCompletion](Engine::Scene& scene)
                   {
                       auto* go = Engine::GameObject::Create("Scene", &scene);
                       probe = go->AddComponent<ProbeScene>();
                       probe->holdCompletion = holdCompletion;
                   });
    }

    // A scene loader set up as its template would be (fields before it wakes).
    SceneManage::SceneLoader* MakeLoader(bool shouldLoading = false, float loadingTime = 3.f,
                                         std::vector<SceneManage::SceneName> loadingScenes = {})
    {
        auto* go = Engine::GameObject::Create("SceneLoader");
        go->SetActive(false);
        auto* loader = go->AddComponent<SceneManage::SceneLoader>();
        loader->shouldLoading = shouldLoading;
        loader->loadingTime = loadingTime;
        loader->loadingSceneList = std::move(loadingScenes);
        auto* view = Engine::GameObject::Create("LoadingView");
        view->GetTransform()->SetParent(go->GetTransform(), false);
        loader->loadingView = view->AddComponent<SceneManage::LoadingView>();
        view->SetActive(false);
        Engine::KeepAcrossScenes(go);
        go->SetActive(true);
        return loader;
    }

    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600)
    {
        return frames->StepUntil(done, maxFrames);
    }
    void Step(int n = 1) { frames->Step(n); }
    std::string ActiveScene() const { return Engine::SceneManager::GetActiveScene()->Name(); }

    std::unique_ptr<AddressableFrames> frames;
    LogCapture log;
    std::vector<std::string> builtScenes;
};

} // namespace Quorl::Testing
