/*
 * Builds and drives a complete stage for tests that derive from GameFlowTest. SetUp() points the
 * content and scene folders at test data and installs the fakes; a test then calls LoadStage(),
 * which writes the record and hands over to LoadStoredStage() to build a new world from it. Step()
 * and StepUntil() advance that world and collect the states passed through, while sounds, pulses,
 * reload requests and analytics lines gather in members the test can compare. TearDown() takes the
 * world down before the services it uses.
 */
#pragma once
// One stage played headless with the gameplay and UI scenes, scripted
// touches, a save store in a temporary folder and fake analytics and ads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/flow/InGameManager.h"
#include "quorl/play/flow/RestRule.h"
#include "quorl/play/hud/GameClearUI.h"
#include "quorl/play/hud/MainGameUiScene.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/player/PlayerInput.h"
#include "quorl/play/services/GameServices.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/play/shell/MainGameModel.h"
#include "quorl/play/stage/StageBall.h"
#include "quorl/play/stage/StageManager.h"
#include "quorl/save/SaveDataManager.h"
#include "tools/solver/HeadlessStage.h"

namespace Quorl::Game::Testing
{

// Both analytics fakes write to one shared log, so the lines also show the order of calls between
// the two.
struct EventLog
{
    std::vector<std::string> Lines;
    void Add(std::string line) { Lines.push_back(std::move(line)); }
};

// Turns each call into a line of text. The "Event." prefix keeps these apart from the same-named
// calls of the progression fake.
class FakeEventAnalytics final : public IEventAnalytics
{
public:
    explicit FakeEventAnalytics(std::shared_ptr<EventLog> log)
        : log(std::move(log))
    {
    }
    void SendContinueEvent() override { log->Add("Event.Continue"); }
    void Send2048StageEvent(int id) override { log->Add("Event.2048:" + std::to_string(id)); }
    void SendNot2048StageEvent(int id) override { log->Add("Event.Not2048:" + std::to_string(id)); }
    void SendClearStageEvent(int id) override { log->Add("Event.ClearStage:" + std::to_string(id)); }
    void SendResetEvent() override { log->Add("Event.Reset"); }

private:
    std::shared_ptr<EventLog> log;
};

// Same scheme with the "Progression." prefix, so one action that reports to both sides leaves two
// distinct lines.
class FakeProgressionAnalytics final : public IProgressionAnalytics
{
public:
    explicit FakeProgressionAnalytics(std::shared_ptr<EventLog> log)
        : log(std::move(log))
    {
    }
    void SendContinueEvent() override { log->Add("Progression.Continue"); }
    void Send2048StageEvent(int id) override { log->Add("Progression.2048:" + std::to_string(id)); }
    void SendNot2048StageEvent(int id) override { log->Add("Progression.Not2048:" + std::to_string(id)); }
    void SendClearStageEvent(int id) override { log->Add("Progression.ClearStage:" + std::to_string(id)); }
    void SendResetButtonEvent() override { log->Add("Progression.ResetButton"); }

private:
    std::shared_ptr<EventLog> log;
};

// An ad that stays open until the test closes it. Showing it just counts and keeps the callback,
// so a test can look at the game while the ad is up.
class FakeAds final : public IInterstitialAds
{
public:
    bool Allowed = true;
    int Shown = 0;
    // Set while an ad is open. The test calls it to close the ad and then has to clear it, because
    // a non-empty value is read as "an ad is showing".
    std::function<void()> Close;
    bool CanAdShowMode() const override { return Allowed; }
    // The second callback is not kept, so a test can act out the closing of an ad but not the
    // other outcome.
    void ShowInterstitial(std::function<void()> onClosed, std::function<void()>) override
    {
        ++Shown;
        Close = std::move(onClosed);
    }
};

class GameFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        // The cache outlives a single test, so it is emptied once the content folder is set.
        StageContent::ClearCache();
        Tools::Solver::RegisterComponents();
        Tools::Solver::UseSceneDirectory(std::string(QUORL_TEST_DATA_DIR) + "/game/Scenes");
        store = std::make_unique<Tools::Solver::TemporarySaveStore>();
        log = std::make_shared<EventLog>();
        ads = std::make_shared<FakeAds>();
        // Installed before any stage is loaded, so the gameplay finds the fakes from its first
        // frame.
        GameServices::Install(std::make_shared<FakeEventAnalytics>(log),
                              std::make_shared<FakeProgressionAnalytics>(log), ads);
        // A reload request is counted and nothing more. A test that wants the next stage calls
        // LoadStoredStage() itself.
        Shell::SetReloadHandler([this] { ++reloadsSeen; });
        soundListener =
            Shell::EffectPlayed().Add([this](const char* name, float) { sounds.emplace_back(name); });
        pulseListener = Shell::Vibrated().Add([this] { ++pulses; });
    }

    void TearDown() override
    {
        // The world goes first, while the handlers, services and save store that its objects may
        // still use are in place; the store goes last.
        runner.reset();
        Engine::Input::Reset();
        Shell::SetReloadHandler(nullptr);
        // The listeners capture this fixture, so they must be removed before it is destroyed.
        Shell::EffectPlayed().Remove(soundListener);
        Shell::Vibrated().Remove(pulseListener);
        GameServices::Reset();
        store.reset();
    }

    // Loads the stage stored in the record, as the MainGame scene does.
    void LoadStage(int stageId, bool isFirst, Engine::InputTimeline timeline = {})
    {
        // Writes to the store rather than to the model, so the stage number takes the same way
        // through the saved record as in the game.
        store->SetProgress(stageId, isFirst);
        LoadStoredStage(std::move(timeline));
    }
    void LoadStoredStage(Engine::InputTimeline timeline = {})
    {
        runner.reset(); // the old world goes before the new one starts
        // Frames of a thirtieth of a second, the unit in which Pull() counts its starting frame.
        runner = std::make_unique<Engine::Testing::FrameRunner>(1.f / 30.f);
        Engine::Input::Reset();
        Engine::Input::UseTimeline(std::move(timeline));
        Engine::SceneManager::LoadScene("MainGame");
        runner->Step(1);
        Common::Save::SaveDataManager::Load();
        const auto& record = Common::Save::SaveDataManager::SaveData();
        // A pending replay stage wins over the stage in the record; without one the record's stage
        // is played.
        Model().Initialize(Model().TakeReplay().value_or(record.CurrentStageID), record.IsFirst);
        Engine::SceneManager::LoadScene("MainGameUi", Engine::LoadSceneMode::Additive);
        runner->Step(1);
        ui = MainGameUiScene::Instance();
        // A failed assertion leaves this helper alone, not the calling test, which then goes on
        // with a null ui or manager.
        ASSERT_NE(ui, nullptr);
        manager = Engine::FindObjectOfType<InGameManager>();
        ASSERT_NE(manager, nullptr);
        // The UI is set up before the manager, which receives it as an argument.
        ui->Initialize(Engine::FindObjectOfType<Engine::Camera>());
        manager->Initialize(ui);
        ASSERT_TRUE(manager->IsStageBuilt()) << manager->GetStageManager()->LoadError();
    }

    // Steps frames, noting each state seen after a frame.
    void Step(int frames)
    {
        // Notes a state after a whole frame and drops repeats in a row. A state entered and left
        // within one frame does not appear in the list.
        for (int i = 0; i < frames; ++i)
        {
            runner->Step(1);
            if (states.empty() || states.back() != Model().GameState())
                states.push_back(Model().GameState());
        }
    }
    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame. The default of 900 frames is 30 seconds of play.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 900)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (done())
                return true;
            Step(1);
        }
        return done();
    }

    // The ball in the hole, then the celebration and any interstitial (closed)
    // until the clear panel shows.
    void ClearAndReachThePanel()
    {
        // Sets the clear directly on the model, without a shot. The first wait, up to 3 seconds,
        // ends with either an ad or the panel, since an ad is not shown every time.
        Model().GameClear(2, false);
        StepUntil([&] { return ads->Close || Active(ui->GetGameClearUI()); }, 90);
        if (ads->Close)
        {
            ads->Close();
            // Cleared so that a later wait does not take the closed ad for a new one.
            ads->Close = nullptr;
        }
        // The result is not passed on, so a test has to check for itself that the panel is
        // showing.
        StepUntil([&] { return Active(ui->GetGameClearUI()); }, 30);
    }

    Player::PlayerBallController* Controller() const { return manager->GetPlayerBallController(); }
    Player::PlayerBall* Ball() const { return Controller()->GetPlayerBall(); }
    // A null component counts as not active, which lets waits ask about parts that may not exist
    // yet.
    bool Active(Engine::Component* c) const { return c && c->GetGameObject()->ActiveInHierarchy(); }
    bool Active(Engine::GameObject* go) const { return go && go->ActiveInHierarchy(); }
    // Counts from a baseline the test can set: with reloads at 2 and reloadsSeen at 3 the answer
    // is 1.
    std::int64_t ReloadsAsked() const { return reloadsSeen - reloads; }
    static MainGameModel& Model() { return *MainGameModel::Instance(); }
    // Loads again before reading, so the answer is what was saved. This also replaces the record
    // SaveDataManager holds at that moment.
    static int StoredStage()
    {
        Common::Save::SaveDataManager::Load();
        return Common::Save::SaveDataManager::SaveData().CurrentStageID;
    }
    static bool StoredIsFirst()
    {
        Common::Save::SaveDataManager::Load();
        return Common::Save::SaveDataManager::SaveData().IsFirst;
    }
    // A pull of `units` (of the reference canvas) straight down from the
    // screen's middle, starting at `frame` thirtieths of a second.
    static Engine::InputTimeline Pull(float units, std::int64_t frame = 6, glm::vec2 sideways = {0, 0})
    {
        // Both parts are in reference units and scaled together. Of sideways only x is used; the
        // downward part comes from units, so 100 with sideways {30, 0} pulls along (30, 100)
        // before scaling.
        const glm::vec2 pixels = glm::vec2(sideways.x, units) * Player::PlayerInput::PixelsPerReferenceUnit();
        return Tools::Solver::PullTimeline({270.f, 640.f}, pixels, frame);
    }

    std::unique_ptr<Tools::Solver::TemporarySaveStore> store;
    std::unique_ptr<Engine::Testing::FrameRunner> runner;
    std::shared_ptr<EventLog> log;
    std::shared_ptr<FakeAds> ads;
    // Not emptied by loading another stage; a test that wants the states of the second stage alone
    // has to clear it.
    std::vector<GameState> states;
    MainGameUiScene* ui = nullptr;
    InGameManager* manager = nullptr;
    std::int64_t reloads = 0;     // reloads seen before the part under test
    std::int64_t reloadsSeen = 0; // reloads asked of the shell
    std::vector<std::string> sounds;
    int pulses = 0;
    // Kept because removing a listener needs the id that Add() returned.
    Engine::Signal<const char*, float>::Id soundListener = 0;
    Engine::Signal<>::Id pulseListener = 0;
};

} // namespace Quorl::Game::Testing
