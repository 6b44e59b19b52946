/*
 * Drives MainGameScene::Load with fake UI and manager components and checks the order of its work:
 * the UI scene comes in, the saved record fills the MainGameModel, the UI is initialized, then the
 * manager, then the completion callback runs. The fakes append a line to a shared event list as
 * they are called, and the tests compare that list. Further tests cover a record that cannot be
 * parsed, a second stage load, a missing scene part and the model's change signals. Scenes are
 * built in code by the fixture and advanced frame by frame.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/rx/FrameSources.h"
#include "qn/persistence/SaveRecordStore.h"
#include "quorl/maingame/MainGameParts.h"
#include "quorl/maingame/MainGameScene.h"
#include "quorl/play/shell/MainGameModel.h"
#include "quorl/save/SaveDataManager.h"
#include "tests/quorl/AppTestSupport.h"

namespace
{

using Quorl::GameState;
using Quorl::IInGameManager;
using Quorl::IMainGameUi;
using Quorl::MainGameModel;
using Quorl::MainGameScene;
using Quorl::Common::Save::OmbrelJsonSaveData;
using Quorl::Common::Save::SaveDataManager;
using Quorl::Common::SceneManage::SceneLoader;
using Quorl::Common::SceneManage::SceneName;

// Global because the fakes are created inside scene builders, away from the test body. SetUp()
// empties it, so each test starts with no events.
std::vector<std::string> events;

// Reads the model at the moment of the call. Used from the fake UI's Initialize, it shows what the
// model held at that point, for example "stage 12 tutorial Start", and so proves the record was
// applied before the UI was set up.
std::string ModelText()
{
    const MainGameModel* model = MainGameModel::Instance();
    return "stage " + std::to_string(model->StageID()) + (model->IsTutorial() ? " tutorial" : "") +
           (model->GameState() == GameState::Start ? " Start" : " not Start");
}

// Stand-ins for the gameplay's UI scene component and in-game manager.
class FakeMainGameUi : public Engine::Component, public IMainGameUi
{
public:
    void Initialize(Engine::Camera* camera) override
    {
        events.push_back("ui " + ModelText() + (camera ? " camera" : " no camera"));
    }
};

// The cast tells whether the manager was handed the very kind of UI that the UI scene contains;
// anything else is logged as "?".
class FakeInGameManager : public Engine::Component, public IInGameManager
{
public:
    void Initialize(IMainGameUi& ui) override
    {
        events.push_back(std::string("manager ") +
                         (dynamic_cast<FakeMainGameUi*>(&ui) ? "with the ui" : "?"));
    }
};

class MainGameSceneTest : public Quorl::Testing::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        events.clear();
        // The builder runs when the scene is loaded, not here. It therefore sees the value
        // withManager has at that time, and each load points mainGame at the newly made component.
        BuildScene("MainGame",
                   [this](Engine::Scene& scene)
                   {
                       auto* cameraObject = Engine::GameObject::Create("Main Camera", &scene);
                       auto* camera = cameraObject->AddComponent<Engine::Camera>();
                       auto* manager =
                           Engine::GameObject::Create("InGame", &scene)->AddComponent<FakeInGameManager>();
                       mainGame =
                           Engine::GameObject::Create("MainGameScene", &scene)->AddComponent<MainGameScene>();
                       mainGame->mainCamera = camera;
                       mainGame->inGameManager = withManager ? manager : nullptr;
                   });
        BuildScene("MainGameUi",
                   [](Engine::Scene& scene)
                   {
                       Engine::GameObject::Create("MainGameUi", &scene)->AddComponent<FakeMainGameUi>();
                       // Logged while the scene is being built, which makes the arrival of the UI
                       // scene visible in the same list as the calls that must follow it.
                       events.push_back("ui scene loaded");
                   });
    }

    // Starts from a fresh record, so any field other than these two goes back to its default with
    // each call.
    void Store(int stage, bool first)
    {
        OmbrelJsonSaveData record;
        record.CurrentStageID = stage;
        record.IsFirst = first;
        SaveDataManager::SetSaveData(record);
        SaveDataManager::Save();
    }

    // Null until the scene builder has run; tests step a frame after LoadScene and assert on it
    // before use.
    MainGameScene* mainGame = nullptr;
    // Must be changed before the scene is loaded, as the builder reads it while wiring the parts.
    bool withManager = true;
};

TEST_F(MainGameSceneTest, LoadResetsReadsTheRecordAddsTheUiAndHandsOverInOrder)
{
    Store(12, true);
    Engine::SceneManager::LoadScene("MainGame");
    Step();
    ASSERT_NE(mainGame, nullptr);
    // Moves the model out of its Start state, so the "Start" in the expected UI line can come only
    // from a reset during Load.
    MainGameModel::Instance()->StartGame(); // left over from an earlier stage
    auto task = mainGame->Load([] { events.push_back("completed"); });
    EXPECT_EQ(events, std::vector<std::string>{}); // waits for the UI scene
    ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_EQ(events, (std::vector<std::string>{"ui scene loaded", "ui stage 12 tutorial Start camera",
                                                "manager with the ui", "completed"}));
    EXPECT_NE(Engine::SceneManager::GetSceneByName("MainGameUi"), nullptr);
}

TEST_F(MainGameSceneTest, ARecordNestedTooDeepIsALoadErrorAndTheStageStillLoads)
{
    // The brackets are balanced, so the text is well formed and its depth is what makes it fail.
    // The stage fields stand behind the deep value.
    const std::string deep = R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') +
                             R"(,"CurrentStageID":2,"IsFirst":false})";
    // Writes past SaveDataManager, under the same key and seal a normal record has, so that
    // reading gets as far as the parser and stops at the nesting.
    store->SetString(QN::SaveRecordStore::StoreKey(OmbrelJsonSaveData::FullTypeName),
                     QN::SaveRecordStore::Seal(deep, QN::SaveRecordStore::ConfiguredRecordKey()));
    Engine::SceneManager::LoadScene("MainGame");
    Step();
    ASSERT_NE(mainGame, nullptr);
    auto task = mainGame->Load([] { events.push_back("completed"); });
    ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_EQ(events.back(), "completed");
    ASSERT_FALSE(errors.empty());
    // rfind with position 0 can match at the start alone, so this is a "begins with" check.
    EXPECT_EQ(errors[0].rfind("Load Error: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("nested deeper than"), std::string::npos) << errors[0];
}

TEST_F(MainGameSceneTest, EveryStageLoadReadsTheStoredStageAgain)
{
    Quorl::Testing::ProbeScene* boot = nullptr;
    BuildProbeScene("Boot", boot);
    MakeLoader();
    Step(2);
    Store(1, true);
    SceneLoader::ChangeScene(SceneName::MainGame);
    // One stage load logs three lines: UI scene, UI, manager. The loader's own completion adds
    // none, so three means the handover is done.
    ASSERT_TRUE(StepUntil([&] { return events.size() == 3; }));
    Store(7, false); // the next button stores the next stage and reloads
    // Emptied before the next change, otherwise the wait below would be satisfied by the first
    // load's three lines.
    events.clear();
    SceneLoader::ChangeScene(SceneName::MainGame);
    ASSERT_TRUE(StepUntil([&] { return events.size() == 3; }));
    // The word "tutorial" is gone because the second record has IsFirst false; the stage number
    // alone would not show that this field was read again.
    EXPECT_EQ(events.at(1), "ui stage 7 Start camera");
    EXPECT_EQ(Engine::SceneManager::SceneCount(), 2u); // the stage and one UI scene, the old ones replaced
}

TEST_F(MainGameSceneTest, AMissingPartEndsTheRoutineOnTheProblemScreenWithoutCompletion)
{
    withManager = false;
    Store(3, false);
    Engine::SceneManager::LoadScene("MainGame");
    Step();
    // Nothing waits on this task, because its completion is what must not happen. A fixed ten
    // frames give the routine time to reach the missing part.
    mainGame->Load([] { events.push_back("completed"); }).Forget();
    Step(10);
    // The UI was already initialized when the missing manager stopped the routine, so its line is
    // present while the manager line and "completed" are absent.
    EXPECT_EQ(events, (std::vector<std::string>{"ui scene loaded", "ui stage 3 Start camera"}));
    EXPECT_EQ(log.Count("'inGameManager' (on 'MainGameScene') is not set"), 1);
    ASSERT_TRUE(Quorl::Common::StartupProblem::Current());
}

// The stage's state tells every change once, as it happens, to the
// listeners of its owner's lifetime: two changes within one frame are both
// seen, a repeated phase is not told again, and a destroyed listener hears nothing.
TEST_F(MainGameSceneTest, ListenersHearEveryChangeOfTheStageOnce)
{
    MainGameModel* model = MainGameModel::Instance();
    // Done before listening starts, so the change to Start is not part of what the listeners
    // record.
    model->Initialize(4, false);
    std::vector<GameState> seen;
    std::vector<int> clears;
    auto* owner = Engine::GameObject::Create("Observer");
    MainGameModel::Listen(model->StateChanged, owner, [&](GameState s) { seen.push_back(s); });
    MainGameModel::Listen(model->Cleared, owner,
                          [&](const Quorl::StageClear& c) { clears.push_back(c.StageID); });
    model->StartGame();
    model->StartGame();
    model->GameClear(8, false); // within the same frame
    // The phase is already GameClear, so StateChanged stays quiet, but Cleared is sent for each
    // call. That is why clears holds stage 4 twice while seen holds GameClear once.
    model->GameClear(8, false); // the ball dropped in again
    Step(2);
    model->EndInterStitial();
    EXPECT_EQ(seen,
              (std::vector<GameState>{GameState::Main, GameState::GameClear, GameState::EndInterstitial}));
    EXPECT_EQ(clears, (std::vector<int>{4, 4}));
    ASSERT_TRUE(model->Clear().has_value());
    EXPECT_EQ(model->Clear()->Number, 8);
    // Destroyed before the next Initialize, which changes the state again: seen staying at three
    // entries shows the listener is gone. The callbacks also refer to local vectors, so they must
    // not outlive this test.
    Engine::DestroyImmediate(owner);
    model->Initialize(5, false);
    // Three as before, and the clear result of stage 4 has been dropped by the new Initialize.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(model->Clear().has_value());
}

} // namespace
