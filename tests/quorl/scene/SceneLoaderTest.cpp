/*
 * Checks how the scene loader moves the game from scene to scene, and the loading view it shows
 * meanwhile. Probe scenes count their initialise and load-end calls, and the tests step frames to
 * see when these arrive. A change request stops the sound at once, the new scene is built on a
 * following frame, initialised a frame later, and told that loading has ended at once or after the
 * loading view's time. The last tests run the loading view without a loader, to check its timing
 * and its dots.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "quorl/scene/LoadingView.h"
#include "quorl/scene/SceneLoader.h"
#include "quorl/sound/SoundManager.h"
#include "tests/quorl/AppTestSupport.h"

namespace
{

using Quorl::Common::StartupProblem;
using Quorl::Common::SceneManage::BaseSceneData;
using Quorl::Common::SceneManage::LoadingView;
using Quorl::Common::SceneManage::SceneLoader;
using Quorl::Common::SceneManage::SceneName;
using Quorl::Testing::ProbeScene;

// Registers probe versions of Boot and MainGame, so that the loader's calls can be counted without
// the real scenes.
class SceneLoaderTest : public Quorl::Testing::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        BuildProbeScene("Boot", boot);
        BuildProbeScene("MainGame", mainGame);
    }

    // Null until the scene has been built, which is why the waits below test the pointer first.
    // Each load brings a fresh probe whose counters start at zero.
    ProbeScene* boot = nullptr;
    ProbeScene* mainGame = nullptr;
};

TEST_F(SceneLoaderTest, AtCreationReloadsTheActiveSceneAndInitialisesItOneFrameAfterItLoaded)
{
    // The active scene is "Untitled", no scene name: the loader starts Boot.
    SceneLoader* loader = MakeLoader();
    EXPECT_EQ(SceneLoader::Instance(), loader);
    EXPECT_EQ(loader->CurrentSceneName(), SceneName::Boot);
    EXPECT_TRUE(loader->IsLoading());
    Step(); // built at the start of the next frame
    ASSERT_EQ(ActiveScene(), "Boot");
    EXPECT_FALSE(loader->IsLoading());
    EXPECT_EQ(log.Count("Boot : SceneLoaded"), 1);
    // Remembered so that the check below can demand initialisation in exactly the next frame, not
    // merely at some later time.
    const std::int64_t loadedFrame = Engine::Time::FrameCount();
    EXPECT_EQ(boot->initializeCount, 0);
    Step();
    EXPECT_EQ(boot->initializeCount, 1);
    EXPECT_EQ(boot->initializeFrame, loadedFrame + 1);
    EXPECT_EQ(boot->loadEndCount, 1); // no loading view: at once
    EXPECT_EQ(boot->SceneData(), nullptr);

    // Additive loads are not changes of the loader.
    Engine::SceneManager::LoadSceneAsync("MainGame", Engine::LoadSceneMode::Additive);
    // Three frames are more than the two that a change through the loader needed above, so a
    // wrongly handled load would have shown by now.
    Step(3);
    EXPECT_EQ(log.Count("MainGame : SceneLoaded"), 0);
    EXPECT_EQ(mainGame->initializeCount, 0);
}

TEST_F(SceneLoaderTest, LoadingViewOffNeverShowsAndEndsAtTheScenesCompletion)
{
    // MainGame is on the list of scenes with a loading view, so it is only the first argument that
    // keeps the view hidden.
    SceneLoader* loader = MakeLoader(false, 1.f, {SceneName::MainGame});
    Step(2);
    SceneLoader::ChangeScene(SceneName::MainGame);
    EXPECT_FALSE(loader->loadingView->IsShown());
    EXPECT_FALSE(loader->IsLoadingViewRequired());
    ASSERT_TRUE(StepUntil([&] { return mainGame && mainGame->initializeCount == 1; }));
    EXPECT_FALSE(loader->loadingView->IsShown());
    EXPECT_EQ(mainGame->loadEndCount, 1);
}

TEST_F(SceneLoaderTest, LoadingViewOnCoversListedScenesUntilLoadingTimeAfterCompletion)
{
    // Replaces the fixture's MainGame builder. With the last argument true the probe holds its
    // completion back until the test calls heldCompletion().
    BuildProbeScene("MainGame", mainGame, true);
    SceneLoader* loader = MakeLoader(true, 1.f, {SceneName::MainGame});
    LoadingView* view = loader->loadingView;
    Step(2);
    EXPECT_FALSE(view->IsShown()); // Boot is not listed

    for (int round = 0; round < 2; ++round) // every restart of the stage
    {
        SceneLoader::ChangeScene(SceneName::MainGame);
        EXPECT_TRUE(view->IsShown());
        ASSERT_TRUE(StepUntil([&] { return mainGame && mainGame->initializeCount == 1; }));
        // Half a second at 60 frames per second. The view must wait for the scene's completion,
        // however long that takes.
        Step(30); // the stage takes its time: the view stays
        EXPECT_TRUE(view->IsShown());
        const float completedAt = Engine::Time::TimeSinceStart();
        mainGame->heldCompletion();
        // 50 frames are about 0.83 s, still short of the loading time of 1 s that starts at
        // completion. The wait below allows 30 more frames, so the end must come by about 1.33 s.
        Step(50);
        EXPECT_TRUE(view->IsShown());
        EXPECT_EQ(mainGame->loadEndCount, 0);
        ASSERT_TRUE(StepUntil([&] { return mainGame->loadEndCount == 1; }, 30));
        EXPECT_FALSE(view->IsShown());
        // The tolerance is one and a half frames (0.025 s), since the end can only be noticed on a
        // frame boundary.
        EXPECT_NEAR(mainGame->loadEndTime - completedAt, 1.f, 1.5f / 60.f);
    }
    // Tells whether the current scene is on the loading view's list: true for MainGame here, false
    // for Boot below.
    EXPECT_TRUE(SceneLoader::IsLoadSceneName());
    SceneLoader::ChangeScene(SceneName::Boot);
    Step(2);
    EXPECT_FALSE(SceneLoader::IsLoadSceneName());
}

// Every request moves the one before it into the back record. Going back is itself a request, so
// the record then holds the scene just left, together with its data and callback, and a further
// step back would return there.
TEST_F(SceneLoaderTest, BackSceneGoesToTheRequestBeforeTheLatest)
{
    SceneLoader* loader = MakeLoader();
    Step(2);
    // Right after start-up: the start scene again, with no data.
    SceneLoader::BackScene();
    ASSERT_TRUE(StepUntil([&] { return boot && boot->initializeCount == 1 && boot->loadEndCount == 1; }));
    EXPECT_EQ(ActiveScene(), "Boot");
    EXPECT_EQ(boot->SceneData(), nullptr);

    auto data = std::make_shared<BaseSceneData>();
    data->clearStageCount = 4;
    bool callbackRun = false;
    SceneLoader::ChangeScene(SceneName::MainGame, data, [&] { callbackRun = true; });
    ASSERT_TRUE(StepUntil([&] { return mainGame && mainGame->initializeCount == 1; }));
    // Compares pointers: the scene must receive the very object that was passed, not a copy.
    EXPECT_EQ(mainGame->SceneData(), data);
    EXPECT_EQ(loader->GetBackSceneData().SceneName, SceneName::Boot);
    EXPECT_EQ(loader->GetBackSceneData().SceneData, nullptr);

    SceneLoader::BackScene(); // back to Boot; the back record now holds the MainGame request
    ASSERT_TRUE(StepUntil([&] { return ActiveScene() == "Boot" && boot->initializeCount == 1; }));
    EXPECT_EQ(loader->GetBackSceneData().SceneName, SceneName::MainGame);
    EXPECT_EQ(loader->GetBackSceneData().SceneData, data);
    ASSERT_TRUE(loader->GetBackSceneData().CallBackOnLoaded);
    EXPECT_FALSE(callbackRun); // stored and carried, never run by the loader
}

TEST_F(SceneLoaderTest, MusicAndEffectsStopBeforeTheNewSceneIsRequested)
{
    auto* soundObject = Engine::GameObject::Create("SoundManager");
    // Boot is loaded during the steps below. Without this the sound object would go with the
    // replaced scene and the pointer to its component would dangle.
    Engine::KeepAcrossScenes(soundObject);
    auto* sound = soundObject->AddComponent<Quorl::SoundManager>();
    MakeLoader();
    Step(2);
    auto clip = Engine::AudioClip::FromFile(
        (std::filesystem::path(QUORL_TEST_DATA_DIR) / "audio/Sound/tone.wav").string());
    ASSERT_TRUE(clip);
    sound->BGMSource()->Clip = clip;
    sound->BGMSource()->Play();
    sound->SESourceList().at(0)->Clip = clip;
    sound->SESourceList().at(0)->Play();
    ASSERT_TRUE(sound->BGMSource()->IsPlaying());

    std::vector<std::string> order;
    // Notes for each loaded scene whether music was playing at that moment. This shows that the
    // silence came before the new scene and not after it.
    const auto listener = Engine::SceneManager::AddSceneLoadedListener(
        [&](Engine::Scene& scene, Engine::LoadSceneMode)
        { order.push_back(scene.Name() + (sound->BGMSource()->IsPlaying() ? " with music" : " silent")); });
    SceneLoader::ChangeScene(SceneName::MainGame);
    // No frame has been stepped since the request, so the sound must stop inside ChangeScene
    // itself.
    EXPECT_FALSE(sound->BGMSource()->IsPlaying());
    EXPECT_EQ(sound->BGMSource()->Clip, nullptr);
    EXPECT_FALSE(sound->SESourceList().at(0)->IsPlaying());
    EXPECT_EQ(ActiveScene(), "Boot"); // not yet replaced
    Step();
    // The listener refers to local variables, so it has to be removed before the test returns.
    Engine::SceneManager::RemoveSceneLoadedListener(listener);
    EXPECT_EQ(order, std::vector<std::string>{"MainGame silent"});
}

TEST_F(SceneLoaderTest, ProblemsStayOnScreen)
{
    // The scene holds one bare object: it loads correctly but has nothing the loader could
    // initialise.
    BuildScene("SampleScene", [](Engine::Scene& scene) { Engine::GameObject::Create("Nothing", &scene); });
    MakeLoader();
    Step(2);

    SceneLoader::ChangeScene(SceneName::SampleScene); // a scene without a scene component
    Step(2);
    ASSERT_TRUE(StartupProblem::Current());
    EXPECT_NE(StartupProblem::Current()->find("'SampleScene' has no scene component"), std::string::npos);
    // The message must be logged once, not again on each of the stepped frames.
    EXPECT_EQ(log.Count("has no scene component"), 1);

    // And now not in the build at all: no builder, and a content folder without scene files.
    Engine::SceneManager::UnregisterSceneBuilder("SampleScene");
    Engine::Resources::SetContentDirectory(std::filesystem::path(QUORL_TEST_DATA_DIR) / "addressable-access");
    SceneLoader::ChangeScene(SceneName::SampleScene);
    Step(2);
    ASSERT_TRUE(StartupProblem::Current());
    EXPECT_NE(StartupProblem::Current()->find("Scene 'SampleScene' could not be loaded"), std::string::npos);
    EXPECT_EQ(log.Count("Scene 'SampleScene' could not be loaded"), 1);
    // A failed load must also end the loading state, or the loader would appear busy for good.
    EXPECT_FALSE(SceneLoader::Instance()->IsLoading());
}

// Runs the view on its own with a plain text label. Hiding it in SetUp gives every test the same
// starting state.
class LoadingViewTest : public Quorl::Testing::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        auto* go = Engine::GameObject::Create("LoadingView");
        view = go->AddComponent<LoadingView>();
        label = Engine::GameObject::Create("Dots")->AddComponent<Engine::UI::Text>();
        label->SetText("start");
        view->loadingAnimationText = label;
        view->HideLoading();
    }

    struct Run
    {
        std::vector<std::string> labels; // each change of the label
        // Negative means not completed. Show() uses it to stop stepping, and a run that never
        // completes returns it unchanged, which fails the time checks.
        float completedAt = -1.f;
        int values = 0;
    };

    // Shows the view and steps until its stream completes, for at most 240 frames (4 s at 60
    // frames per second), noting the time of completion, the number of values and the label
    // changes.
    Run Show(float loadingTime)
    {
        Run run;
        const float start = Engine::Time::TimeSinceStart();
        view->ShowLoading(loadingTime)
            .Subscribe([&](Engine::Rx::Unit) { ++run.values; },
                       [&, start] { run.completedAt = Engine::Time::TimeSinceStart() - start; });
        EXPECT_TRUE(view->IsShown());
        std::string last = label->GetText();
        for (int i = 0; i < 240 && run.completedAt < 0.f; ++i)
        {
            Step();
            // Only a differing text is noted, so an update that writes the same text again leaves
            // no entry.
            if (label->GetText() != last)
                run.labels.push_back(last = label->GetText());
        }
        return run;
    }

    LoadingView* view = nullptr;
    Engine::UI::Text* label = nullptr;
};

// Even a time of zero does not complete inside ShowLoading: it takes one frame, 1/60 s.
TEST_F(LoadingViewTest, ZeroCompletesOnTheFirstTickWithoutTouchingTheLabel)
{
    const Run run = Show(0.f);
    EXPECT_TRUE(run.labels.empty());
    EXPECT_EQ(run.values, 1);
    EXPECT_NEAR(run.completedAt, 1.f / 60.f, 1e-4f);
    EXPECT_FALSE(view->IsShown());
}

// The numbers fit one update every 0.5 s: the updates at 0.5 and 1.0 s fall short of 1.2 s, and
// the one at 1.5 s is the first beyond it, so the wait is rounded up. The third label shows the
// dots starting again at one after three.
TEST_F(LoadingViewTest, OnePointTwoUpdatesThreeTimesAndCompletesAtOnePointFive)
{
    const Run run = Show(1.2f);
    EXPECT_EQ(run.labels, (std::vector<std::string>{"..", "...", "."}));
    EXPECT_EQ(run.values, 1);
    EXPECT_NEAR(run.completedAt, 1.5f, 1.5f / 60.f);
    EXPECT_FALSE(view->IsShown());
}

// The count is the number of dots. Zero and negative counts both give an empty string.
TEST(LoadingViewDots, PointCountToString)
{
    EXPECT_EQ(LoadingView::GetPointCountToString(3), "...");
    EXPECT_EQ(LoadingView::GetPointCountToString(1), ".");
    EXPECT_EQ(LoadingView::GetPointCountToString(0), "");
    EXPECT_EQ(LoadingView::GetPointCountToString(-2), "");
}

} // namespace
