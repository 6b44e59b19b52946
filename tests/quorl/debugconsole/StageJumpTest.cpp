// "ステージ遷移" headless: StageID 7 is stored as the current stage and the
// main game scene is loaded again, reading stage 7.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "qn/devtools/console/DebugConsole.h"
#include "quorl/debugconsole/DebugConsoleOptions.h"
#include "quorl/maingame/MainGameParts.h"
#include "quorl/maingame/MainGameScene.h"
#include "quorl/play/shell/MainGameModel.h"
#include "quorl/save/SaveDataManager.h"
#include "tests/quorl/AppTestSupport.h"

namespace
{

using Quorl::MainGameModel;
using Quorl::Common::Save::OmbrelJsonSaveData;
using Quorl::Common::Save::SaveDataManager;
using Quorl::Common::SceneManage::SceneLoader;
using Quorl::Common::SceneManage::SceneName;

// Filled by RecordingUi, one entry per Initialize call, so the size counts how often the main game
// came up and each value is the stage it came up with. It sits at file scope because the scene
// builder creates the component and the test holds no pointer to it.
std::vector<int> stagesShown;

class RecordingUi : public Engine::Component, public Quorl::IMainGameUi
{
public:
    // Reads the stage at the moment the UI is initialized, so a later change to the model can't
    // alter an entry.
    void Initialize(Engine::Camera*) override { stagesShown.push_back(MainGameModel::Instance()->StageID()); }
};

class QuietInGameManager : public Engine::Component, public Quorl::IInGameManager
{
public:
    void Initialize(Quorl::IMainGameUi&) override {}
};

class StageJumpTest : public Quorl::Testing::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        QN::BasicConfig::Instance()->SetIsDebugMode(true);
        // The vector outlives the fixture, and the test waits for sizes of exactly 1 and 2, so it
        // must start empty.
        stagesShown.clear();
        BuildScene(
            "MainGame",
            [](Engine::Scene& scene)
            {
                auto* camera =
                    Engine::GameObject::Create("Main Camera", &scene)->AddComponent<Engine::Camera>();
                auto* manager =
                    Engine::GameObject::Create("InGame", &scene)->AddComponent<QuietInGameManager>();
                auto* mainGame =
                    Engine::GameObject::Create("MainGameScene", &scene)->AddComponent<Quorl::MainGameScene>();
                mainGame->mainCamera = camera;
                mainGame->inGameManager = manager;
            });
        BuildScene("MainGameUi", [](Engine::Scene& scene)
                   { Engine::GameObject::Create("MainGameUi", &scene)->AddComponent<RecordingUi>(); });
        BuildProbeScene("Boot", boot);
    }
    void TearDown() override
    {
        // Runs even when an ASSERT ends the test body early, so the console doesn't outlive the
        // test. It goes down before the fixture it was started on top of.
        QN::Console::DebugConsole::Shutdown();
        AppFixture::TearDown();
    }
    Quorl::Testing::ProbeScene* boot = nullptr;
};

TEST_F(StageJumpTest, StoresTheStageAndReloadsTheMainGameAtIt)
{
    MakeLoader();
    Step(2);
    OmbrelJsonSaveData record;
    // Differs from the 7 set later, so the two entries, 3 then 7, can't be mistaken for each
    // other.
    record.CurrentStageID = 3;
    SaveDataManager::SetSaveData(record);
    SaveDataManager::Save();
    SceneLoader::ChangeScene(SceneName::MainGame);
    // Fatal on failure, because at(0) would throw on an empty vector.
    ASSERT_TRUE(StepUntil([] { return stagesShown.size() == 1; }));
    EXPECT_EQ(stagesShown.at(0), 3);

    QN::Console::DebugConsole::Initialize();
    QN::Console::DebugConsole::AddOptionContainer(&Quorl::DebugConsoleOptions::Current());
    // Set before the press, which carries out the jump with this value.
    Quorl::DebugConsoleOptions::Current().SetStageID(7);
    ASSERT_TRUE(QN::Console::DebugConsole::Press("その他", "ステージ遷移"));
    ASSERT_TRUE(StepUntil([] { return stagesShown.size() == 2; }));
    EXPECT_EQ(stagesShown.at(1), 7);
    // The same scene was active before the jump, so this name alone proves no reload; the second
    // entry does.
    EXPECT_EQ(ActiveScene(), "MainGame");

    // Stored: a restart reads stage 7.
    OpenStore();
    SaveDataManager::Load();
    EXPECT_EQ(SaveDataManager::SaveData().CurrentStageID, 7);
}

} // namespace
