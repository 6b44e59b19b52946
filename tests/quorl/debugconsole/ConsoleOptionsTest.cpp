// The option table, its editors' limits, the ad buttons and the binding of
// the tuning values to the game's settings records.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "qn/config/BasicConfig.h"
#include "qn/devtools/console/DebugConsole.h"
#include "quorl/debugconsole/DebugConsoleOptionGroup.h"
#include "quorl/debugconsole/DebugConsoleOptions.h"
#include "quorl/debugconsole/DebugManager.h"
#include "quorl/play/input/InputSettings.h"
#include "quorl/play/player/PlayerBallSettings.h"
#include "quorl/play/stage/StageSettings.h"
#include "quorl/services/ads/AdNetworkManager.h"
#include "tests/quorl/services/ads/FakeAdSdk.h"

namespace
{

using QN::Console::ConsoleOption;
using QN::Console::DebugConsole;
using Quorl::DebugConsoleOptions;

// Compares the table row by row by position, so reordering options fails as surely as changing
// one. The option set is a local one, which leaves the shared set returned by Current() untouched.
TEST(DebugConsoleOptions, TheOptionTable)
{
    DebugConsoleOptions options;
    struct Row
    {
        const char* name;
        ConsoleOption::Kind kind;
        const char* category;
        const char* display;
        float min, max, step, initial;
    };
    using K = ConsoleOption::Kind;
    // The order here is the order of the table. Positions 0 (ShotPower) and 5 (StageID) are used
    // again by index at the end of the test.
    const Row expected[] = {
        {"ShotPower", K::Float, "ボール設定", "飛ばす強さ", 1, 30, 0.1f, 15},
        {"VelocityMax", K::Float, "ボール設定", "加速度上限", 1, 50, 0.5f, 15},
        {"GravityRadius", K::Float, "ステージ設定", "ホール引き寄せ範囲", 0.5f, 5, 0.01f, 1.3f},
        {"GravityPower", K::Float, "ステージ設定", "ホール引き寄せ強さ", 0, 100, 1, 30},
        {"MaxDragAmount", K::Float, "入力設定", "ゲージMAXに必要なドラッグ量", 50, 1000, 10, 300},
        {"StageID", K::Int, "その他", "ステージID", 1, 99, 1, 1},
        {"OnAdvertisement", K::Action, "広告表示設定", "表示", 0, 0, 1, 0},
        {"OffAdvertisement", K::Action, "広告表示設定", "非表示", 0, 0, 1, 0},
        {"ChangeSceneByStageID", K::Action, "その他", "ステージ遷移", 0, 0, 1, 0},
    };
    const auto table = options.ConsoleOptions();
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        const auto& o = table[i];
        const auto& e = expected[i];
        EXPECT_EQ(o.name, e.name);
        EXPECT_EQ(o.kind, e.kind) << e.name;
        EXPECT_EQ(o.category, e.category) << e.name;
        EXPECT_EQ(o.displayName, e.display) << e.name;
        // Actions carry no value, so their numbers in the expected rows are only fillers and are
        // not compared.
        if (o.kind == K::Action)
            continue;
        EXPECT_FLOAT_EQ(o.min, e.min) << e.name;
        EXPECT_FLOAT_EQ(o.max, e.max) << e.name;
        EXPECT_FLOAT_EQ(o.step, e.step) << e.name;
        // Only the getter that fits the kind is called; integers are widened to float so one
        // comparison serves both.
        const float initial = o.kind == K::Int ? static_cast<float>(o.getInt()) : o.getFloat();
        EXPECT_FLOAT_EQ(initial, e.initial) << e.name;
    }
    // The editors write through to the option set.
    table[0].setFloat(20.f);
    EXPECT_FLOAT_EQ(options.ShotPower(), 20.f);
    table[5].setInt(7);
    EXPECT_EQ(options.StageID(), 7);
}

TEST(ConsoleOption, EditorsStayInRangeAndOnTheStep)
{
    struct Case
    {
        float value, min, max, step, kept;
    };
    // Traces of the rule: 15.04 goes to the nearest tenth, 15; 31 is cut to the maximum 30 and -3
    // raised to the minimum 0; 305 lies halfway between 300 and 310 and goes up; a NaN, which no
    // comparison would catch, becomes the minimum 1.
    const Case cases[] = {
        {15.04f, 1, 30, 0.1f, 15.f},     {31, 1, 30, 0.1f, 30},    {-3, 0, 100, 1, 0},
        {1.234f, 0.5f, 5, 0.01f, 1.23f}, {305, 50, 1000, 10, 310}, {std::nanf(""), 1, 99, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ConsoleOption::Constrain(c.value, c.min, c.max, c.step), c.kept, 1e-4f) << c.value;
}

// Gives each test a debug-mode configuration and the real content folder, and takes the console
// down afterwards so that options registered by one test do not show in the next.
class ConsoleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        auto config = std::make_shared<QN::BasicConfig>();
        // The flag is on by default here because the debug manager stays idle without it; one test
        // below switches it off again.
        config->SetIsDebugMode(true);
        QN::BasicConfig::SetInstance(config);
    }
    void TearDown() override
    {
        DebugConsole::Shutdown();
        QN::BasicConfig::SetInstance(nullptr);
    }
    Engine::Testing::FrameRunner runner;
};

// A minimal option group. Its switch appears under ButtonCategory, while its own option sits in a
// different category, so the test can tell the switch from the options it reveals.
class SampleGroup : public Quorl::DebugConsoleOptionGroup
{
public:
    std::string ButtonCategory() const override { return "サンプル"; }
    std::vector<ConsoleOption> ConsoleOptions() override
    {
        return {ConsoleOption::Action("Ping", "ping", "サンプル詳細", [this] { ++pings; })};
    }
    int pings = 0;
};

TEST_F(ConsoleFixture, GroupSwitchShowsThenHidesItsOptions)
{
    DebugConsole::Initialize();
    SampleGroup group;
    Quorl::DebugConsoleOptionGroup* groups[] = {&group};
    Quorl::DebugConsoleOptionGroup::Add(groups);
    // Before the switch is pressed only the category holding it exists; the group's own category
    // is not listed yet.
    const auto categories = DebugConsole::Categories();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].name, "サンプル");
    EXPECT_EQ(categories[0].options.at(0).displayName, "表示ON/OFF");

    // The same button works both ways: the first press shows the group's options, the second hides
    // them. Press returns false for an option that is not listed, which is how the last line
    // proves the removal.
    EXPECT_TRUE(DebugConsole::Press("サンプル", "表示ON/OFF"));
    EXPECT_TRUE(group.IsShow());
    EXPECT_TRUE(DebugConsole::Press("サンプル詳細", "ping"));
    EXPECT_EQ(group.pings, 1);
    EXPECT_TRUE(DebugConsole::Press("サンプル", "表示ON/OFF"));
    EXPECT_FALSE(group.IsShow());
    EXPECT_FALSE(DebugConsole::Press("サンプル詳細", "ping"));
}

TEST_F(ConsoleFixture, AdButtonsSwitchTheShowModeAndTheBanner)
{
    auto sdk = std::make_shared<Quorl::Testing::FakeAdSdk>();
    Quorl::AdNetworkManager* ads = Quorl::AdNetworkManager::Instance();
    ads->SetSdk(sdk);
    ads->Initialize();
    ads->LoadBanner();
    // Plays the SDK's answer that a banner has loaded, so there is a banner for the buttons to
    // hide and show.
    sdk->Events().BannerAdLoadedEvent.Emit();
    DebugConsole::Initialize();
    DebugConsole::AddOptionContainer(&DebugConsoleOptions::Current());

    // Hiding comes first because show mode starts on; showing again then has a visible effect, and
    // each SDK call is expected exactly once.
    ASSERT_TRUE(DebugConsole::Press("広告表示設定", "非表示"));
    EXPECT_FALSE(ads->CanAdShowMode());
    EXPECT_EQ(sdk->Count("HideBanner"), 1);
    ASSERT_TRUE(DebugConsole::Press("広告表示設定", "表示"));
    EXPECT_TRUE(ads->CanAdShowMode());
    EXPECT_EQ(sdk->Count("DisplayBanner"), 1);
}

// A DebugManager over records of its own, as a scene would hold it.
class DebugManagerTest : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        // The base sets the content folder, which the loads below need.
        ConsoleFixture::SetUp();
        DebugConsoleOptions& options = DebugConsoleOptions::Current();
        // The option set is shared by the whole process, so values left by an earlier test are
        // replaced with the defaults.
        options = DebugConsoleOptions{};
        ball = Quorl::Game::StageContent::Load<Quorl::Game::PlayerBallSettings>("PlayerBallSettings");
        stage = Quorl::Game::StageContent::Load<Quorl::Game::StageSettings>("StageSettings");
        input = Quorl::Game::StageContent::Load<Quorl::Game::Input::InputSettings>("InputSettings");
        // A fatal failure in SetUp keeps the test body from running, so the bodies may use the
        // three records without checking them.
        ASSERT_TRUE(ball && stage && input);
        // All five values differ from the option defaults (15, 15, 1.3, 30 and 300), so a copy
        // that did not happen cannot pass unnoticed.
        ball->SetAddPower(12.f);
        ball->SetVelocityMax(8.f);
        stage->SetGravityRadius(2.f);
        stage->SetGravityForce(40.f);
        input->SetMaxAmountDistance(450.f);
    }
    void TearDown() override
    {
        // The tests change the loaded records in place; emptying the cache makes the next test
        // load them unchanged.
        Quorl::Game::StageContent::ClearCache();
        ConsoleFixture::TearDown();
    }
    // Builds the manager on an inactive object and activates it last, so the code that runs on
    // activation already finds the names of the three records.
    Quorl::DebugManager* MakeManager()
    {
        auto* go = Engine::GameObject::Create("DebugManager");
        go->SetActive(false);
        auto* manager = go->AddComponent<Quorl::DebugManager>();
        manager->playerBallSettings.Name = "PlayerBallSettings";
        manager->stageSettings.Name = "StageSettings";
        manager->inputSettings.Name = "InputSettings";
        go->SetActive(true);
        return manager;
    }
    // The same record objects the manager reaches by name through the content cache, so its writes
    // can be seen here directly.
    std::shared_ptr<Quorl::Game::PlayerBallSettings> ball;
    std::shared_ptr<Quorl::Game::StageSettings> stage;
    std::shared_ptr<Quorl::Game::Input::InputSettings> input;
};

TEST_F(DebugManagerTest, CopiesTheRecordsThenWritesChangesBack)
{
    // The records are copied during activation: the options are checked before any frame has run.
    auto* manager = MakeManager();
    DebugConsoleOptions& options = DebugConsoleOptions::Current();
    EXPECT_FLOAT_EQ(options.ShotPower(), 12.f);
    EXPECT_FLOAT_EQ(options.VelocityMax(), 8.f);
    EXPECT_FLOAT_EQ(options.GravityRadius(), 2.f);
    EXPECT_FLOAT_EQ(options.GravityPower(), 40.f);
    EXPECT_FLOAT_EQ(options.MaxDragAmount(), 450.f);

    options.SetShotPower(25.f);
    options.SetGravityPower(70.f);
    options.SetMaxDragAmount(600.f);
    // Writing back is done per frame, so a changed option reaches its record only after a step.
    runner.Step();
    EXPECT_FLOAT_EQ(ball->AddPower(), 25.f); // the next shot uses it, no reload needed
    EXPECT_FLOAT_EQ(stage->GravityForce(), 70.f);
    EXPECT_FLOAT_EQ(input->MaxAmountDistance(), 600.f);

    // A reload: a new manager copies the (changed) records into the options again.
    Engine::DestroyImmediate(manager->GetGameObject());
    options.SetShotPower(3.f); // no manager: not written
    runner.Step();
    EXPECT_FLOAT_EQ(ball->AddPower(), 25.f);
    // The option was left at 3 and the record at 25; the new manager takes the record as the
    // truth, so the option returns to 25 and the 3 is lost.
    MakeManager();
    EXPECT_FLOAT_EQ(options.ShotPower(), 25.f);
    EXPECT_FLOAT_EQ(ball->AddPower(), 25.f);
}

TEST_F(DebugManagerTest, DoesNothingWithDebugModeOff)
{
    // Has to precede MakeManager, because the copy happens on activation.
    QN::BasicConfig::Instance()->SetIsDebugMode(false);
    MakeManager();
    DebugConsoleOptions& options = DebugConsoleOptions::Current();
    // Still the default 15 and not the record's 12, so nothing was copied in; the check after the
    // frames shows nothing was written out either.
    EXPECT_FLOAT_EQ(options.ShotPower(), 15.f);
    options.SetShotPower(29.f);
    runner.Step(2);
    EXPECT_FLOAT_EQ(ball->AddPower(), 12.f);
}

} // namespace
