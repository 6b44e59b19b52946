// Single and additive scene loads, kept objects, unloads, failures and the
// scene-loaded event.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"
#include "tests/engine/core/Probe.h"

using namespace Engine;
using EngineTest::AddProbe;
using EngineTest::CallLog;

namespace
{

// Drives SceneManager frame by frame and checks which scenes, objects and callbacks result. Load
// and unload calls only queue a request; runner.Step() carries it out, so the tests request, step,
// then look. SetUp registers a builder for three names, each making one root object with a
// labelled probe. The probes write their lifecycle calls to the shared CallLog, while the loaded
// listener fills loads, which gives the tests two independent records of order. TearDown takes
// back every registration, because SceneManager and the log are shared between tests.
class Scenes : public testing::Test
{
protected:
    void SetUp() override
    {
        CallLog().clear();
        for (const char* name : {"Menu", "Level", "Hud"})
            SceneManager::RegisterSceneBuilder(name,
                                               [name](Scene& scene)
                                               {
                                                   auto* root =
                                                       GameObject::Create(std::string(name) + "Root");
                                                   // Create is given no scene: while a builder runs,
                                                   // new objects must land in the scene being built.
                                                   // That holds for an additive Hud load too, when
                                                   // Level is still the active scene.
                                                   EXPECT_EQ(root->GetScene(), &scene);
                                                   // The label prefixes the probe's log entries, so the
                                                   // Menu probe logs "Menu.Awake".
                                                   AddProbe(root, name);
                                               });
        // The listener captures this, so it has to be removed before the fixture object goes.
        loadedId = SceneManager::AddSceneLoadedListener(
            [this](Scene& scene, LoadSceneMode mode)
            { loads.push_back(scene.Name() + (mode == LoadSceneMode::Single ? ":single" : ":additive")); });
    }
    void TearDown() override
    {
        SceneManager::RemoveSceneLoadedListener(loadedId);
        for (const char* name : {"Menu", "Level", "Hud"})
            SceneManager::UnregisterSceneBuilder(name);
        // FailedLoadReportsAndKeepsTheWorld installs a source; left in place, it would also answer
        // for the name in UnknownSceneWithoutSourceFails.
        SceneManager::SetSceneSource(nullptr);
        CallLog().clear();
    }

    // A member, so it is constructed before SetUp registers anything and destroyed only after
    // TearDown has finished.
    Testing::FrameRunner runner;
    SceneManager::ListenerId loadedId = 0;
    std::vector<std::string> loads;
};

TEST_F(Scenes, LoadCompletesAtTheStartOfTheNextFrame)
{
    auto op = SceneManager::LoadSceneAsync("Menu");
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(GameObject::Find("MenuRoot"), nullptr);
    bool completed = false;
    // Registering after the request is early enough, because the load does not run before the next
    // Step.
    op->OnCompleted([&] { completed = true; });
    runner.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->Progress(), 1.f);
    EXPECT_TRUE(op->Error().empty());
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Menu");
    EXPECT_EQ(op->GetScene(), SceneManager::GetActiveScene());
    EXPECT_NE(GameObject::Find("MenuRoot"), nullptr);
    // Built, awoken and started in that same frame.
    EXPECT_EQ(EngineTest::JoinedLog(), "Menu.Awake Menu.OnEnable Menu.Start Menu.Update Menu.LateUpdate");
    EXPECT_EQ(loads, std::vector<std::string>{"Menu:single"});
}

TEST_F(Scenes, LoadRequestedDuringAFrameCompletesOnTheFollowingFrame)
{
    // Uses up frame 1, so the Chain builder runs in frame 2 and the load it requests finishes in
    // frame 3.
    runner.Step();
    // -1 is no frame number, so a builder or callback that never runs fails the comparisons below.
    std::int64_t requestedAt = -1;
    std::int64_t doneAt = -1;
    SceneManager::RegisterSceneBuilder("Chain",
                                       [&](Scene&)
                                       {
                                           // Requested while another load is being carried out: it
                                           // must wait for the next frame rather than run nested
                                           // inside this one.
                                           auto op =
                                               SceneManager::LoadSceneAsync("Hud", LoadSceneMode::Additive);
                                           requestedAt = Time::FrameCount();
                                           op->OnCompleted([&] { doneAt = Time::FrameCount(); });
                                       });
    SceneManager::LoadScene("Chain");
    runner.Step(3);
    // The builder holds references to locals of this test, so it must not stay registered after
    // they are gone.
    SceneManager::UnregisterSceneBuilder("Chain");
    EXPECT_EQ(requestedAt, 2);
    EXPECT_EQ(doneAt, 3);
}

TEST_F(Scenes, AdditiveLoadKeepsExistingScenesAndActiveScene)
{
    SceneManager::LoadScene("Level");
    runner.Step();
    SceneManager::LoadScene("Hud", LoadSceneMode::Additive);
    runner.Step();
    EXPECT_EQ(SceneManager::SceneCount(), 2u);
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Level");
    EXPECT_NE(GameObject::Find("LevelRoot"), nullptr);
    EXPECT_NE(GameObject::Find("HudRoot"), nullptr);
    Scene* hud = SceneManager::GetSceneByName("Hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(SceneManager::SetActiveScene(hud));
    // Outside a builder, new objects go to the active scene, so this shows that SetActiveScene
    // took effect.
    EXPECT_EQ(GameObject::Create("made")->GetScene(), hud);
    EXPECT_EQ(loads, (std::vector<std::string>{"Level:single", "Hud:additive"}));
    // Two scenes are loaded, so 0 and 1 are the valid indices and 2 is the first one past the end.
    EXPECT_THROW(SceneManager::GetSceneAt(2), std::out_of_range);
}

TEST_F(Scenes, SingleLoadDestroysEverythingButKeptObjects)
{
    SceneManager::LoadScene("Level");
    // Both requests wait for the same Step and complete in it, in the order they were made.
    SceneManager::LoadScene("Hud", LoadSceneMode::Additive);
    runner.Step();
    auto* keeper = GameObject::Create("Keeper");
    auto* keptChild = GameObject::Create("KeptChild");
    keptChild->GetTransform()->SetParent(keeper->GetTransform());
    KeepAcrossScenes(keptChild); // keeps its root, and so the whole tree
    // A WeakRef turns false once its object is destroyed, so it can still be tested after the
    // load; a raw pointer would dangle.
    WeakRef<GameObject> levelRoot = GameObject::Find("LevelRoot");
    WeakRef<GameObject> hudRoot = GameObject::Find("HudRoot");
    // Drops the entries from building Level and Hud, so the log compared below holds the scene
    // change alone.
    CallLog().clear();
    SceneManager::LoadScene("Menu");
    runner.Step();
    EXPECT_FALSE(levelRoot);
    EXPECT_FALSE(hudRoot);
    EXPECT_FALSE(keeper->IsDestroyed());
    EXPECT_EQ(GameObject::Find("Keeper/KeptChild"), keptChild);
    EXPECT_EQ(keeper->GetScene(), SceneManager::PersistentScene());
    // The persistent scene holds Keeper at this point but is not counted.
    EXPECT_EQ(SceneManager::SceneCount(), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Menu");
    // Old objects go before the new ones wake (frame 2 of 1/60 s holds the first fixed step).
    EXPECT_EQ(EngineTest::JoinedLog(),
              "Level.OnDisable Level.OnDestroy Hud.OnDisable Hud.OnDestroy Menu.Awake "
              "Menu.OnEnable Menu.Start Menu.FixedUpdate Menu.Update Menu.LateUpdate");
}

TEST_F(Scenes, FailedLoadReportsAndKeepsTheWorld)
{
    SceneManager::LoadScene("Level");
    runner.Step();
    // The source is asked because "Nowhere" has no registered builder. Returning false marks the
    // load as failed, and the text put in error becomes op->Error().
    SceneManager::SetSceneSource(
        [](const std::string& name, Scene&, std::string& error)
        {
            // Made before the failure is reported, so the manager has to remove it again along
            // with the scene that never loaded.
            GameObject::Create("half-built");
            error = "content/Scenes/" + name + ".scene.json: missing";
            return false;
        });
    std::vector<std::string> errors;
    auto listener = Log::AddListener(
        [&](Log::Level level, std::string_view message)
        {
            if (level == Log::Level::Error)
                errors.emplace_back(message);
        });
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    runner.Step();
    // The listener writes to the local errors, so it is removed as soon as the frame under test is
    // over.
    Log::RemoveListener(listener);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Error(), "content/Scenes/Nowhere.scene.json: missing");
    EXPECT_EQ(op->GetScene(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Nowhere"), std::string::npos);
    // The request was a Single load, which would have replaced Level. Since it failed, Level must
    // still be loaded and active.
    EXPECT_NE(GameObject::Find("LevelRoot"), nullptr);
    EXPECT_EQ(GameObject::Find("half-built"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Level");
}

TEST_F(Scenes, UnknownSceneWithoutSourceFails)
{
    auto op = SceneManager::LoadSceneAsync("Unknown");
    runner.Step();
    // A failed load also counts as done, so callers have to look at Error() to tell it from a
    // success.
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(op->Error().find("no scene builder or scene source"), std::string::npos);
}

TEST_F(Scenes, ActivationWaitsForAllowSceneActivation)
{
    auto op = SceneManager::LoadSceneAsync("Menu");
    op->AllowSceneActivation = false;
    auto later = SceneManager::LoadSceneAsync("Hud", LoadSceneMode::Additive);
    // Three frames rather than one show that the load is held back, not merely late.
    runner.Step(3);
    EXPECT_FALSE(op->IsDone());
    // Progress stops at 0.9 while activation is held and reaches 1 once the load is done.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(later->IsDone()); // queued behind it
    op->AllowSceneActivation = true;
    // One frame finishes the whole queue: Menu replaces the world, then Hud is added to it, which
    // gives two scenes.
    runner.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(later->IsDone());
    EXPECT_EQ(SceneManager::SceneCount(), 2u);
}

TEST_F(Scenes, UnloadDestroysTheScenesObjectsOnTheNextFrame)
{
    SceneManager::LoadScene("Level");
    SceneManager::LoadScene("Hud", LoadSceneMode::Additive);
    runner.Step();
    Scene* hud = SceneManager::GetSceneByName("Hud");
    WeakRef<GameObject> hudRoot = GameObject::Find("HudRoot");
    std::vector<std::string> unloaded;
    auto id = SceneManager::AddSceneUnloadedListener([&](Scene& s) { unloaded.push_back(s.Name()); });
    auto op = SceneManager::UnloadSceneAsync(hud);
    // The unload is only queued here, so the object still lives until the next Step.
    EXPECT_FALSE(hudRoot->IsDestroyed());
    runner.Step();
    SceneManager::RemoveSceneUnloadedListener(id);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(hudRoot);
    EXPECT_FALSE(hud->IsLoaded()); // unloaded scenes stay valid objects
    EXPECT_EQ(unloaded, std::vector<std::string>{"Hud"});
    EXPECT_EQ(SceneManager::SceneCount(), 1u);
    // An unloaded scene is refused by return value, not by an exception.
    EXPECT_FALSE(SceneManager::SetActiveScene(hud));
}

TEST_F(Scenes, FindAndFindObjectOfTypeSearchEveryLoadedScene)
{
    SceneManager::LoadScene("Level");
    SceneManager::LoadScene("Hud", LoadSceneMode::Additive);
    runner.Step();
    auto* kept = GameObject::Create("Kept");
    kept->SetTag("Player");
    // Moves the object out of Level, so the tag search below has to cover the persistent scene as
    // well.
    KeepAcrossScenes(kept);
    EXPECT_EQ(GameObject::FindWithTag("Player"), kept);
    GameObject::Find("LevelRoot")->SetActive(false);
    auto* probe = FindObjectOfType<EngineTest::Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Label, "Hud"); // the inactive one is skipped
    EXPECT_EQ(FindObjectsOfType<EngineTest::Probe>().size(), 1u);
    // Searching by name skips inactive objects too: null here does not mean that LevelRoot was
    // destroyed.
    EXPECT_EQ(GameObject::Find("LevelRoot"), nullptr);
}

} // namespace
