// One stage from load to the next button, through scripted touches.
#include "tests/quorl/play/GameFlowFixture.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "qn/config/BasicConfig.h"
#include "qn/log/QNDebug.h"

#include "engine/core/GameArea.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "quorl/layout/ScreenLayout.h"
#include "quorl/play/input/InputManager.h"
#include "quorl/play/player/PowerGauge.h"
#include "quorl/services/ads/house/HouseAdsView.h"

#include "engine/ui/Text.h"
#include "quorl/play/hud/GameClearUI.h"
#include "quorl/save/StageBestData.h"

namespace Quorl::Game::Testing
{
namespace
{
using Lines = std::vector<std::string>;

bool Seen(const std::vector<GameState>& states, GameState s)
{
    return std::find(states.begin(), states.end(), s) != states.end();
}

TEST_F(GameFlowTest, FullStraightPullClearsStageOneAndNextAdvances)
{
    LoadStage(1, false, Pull(500));
    EXPECT_FALSE(Active(ui->RestartButton())); // hidden until the shot
    EXPECT_EQ(ui->LevelText()->GetText(), "STAGE1");
    ASSERT_TRUE(StepUntil([&] { return Model().GameState() == GameState::EndInterstitial; }));
    EXPECT_TRUE(Seen(states, GameState::Main));
    EXPECT_TRUE(Controller()->IsShooting());
    EXPECT_NEAR(Controller()->PreviousShotData().Power(), 1.f, 1e-5f);
    EXPECT_EQ(log->Lines, (Lines{"Event.Not2048:1", "Progression.Not2048:1"}));
    // Stage 1's 2 waits on the straight line: a merge on the way.
    EXPECT_EQ(sounds, (Lines{Shell::TouchSound, Shell::ShotSound, Shell::MergeSound, Shell::GoalSound}));
    Step(1);
    EXPECT_TRUE(Active(ui->GetGameClearUI())); // the clear panel after EndInterstitial
    EXPECT_TRUE(Active(ui->RestartButton()));
    EXPECT_EQ(ads->Shown, 0); // stage 1 never shows an interstitial

    ui->GetGameClearUI()->NextButton()->OnClick.Invoke();
    ui->GetGameClearUI()->NextButton()->OnClick.Invoke(); // a second quick click counts once
    Step(2);
    EXPECT_EQ(StoredStage(), 2);
    EXPECT_EQ(ReloadsAsked(), 1);
    EXPECT_EQ(log->Lines, (Lines{"Event.Not2048:1", "Progression.Not2048:1", "Event.ClearStage:1",
                                 "Progression.ClearStage:1"}));
}

TEST_F(GameFlowTest, ShortPullDoesNotShootAndTheNextPullAims)
{
    Engine::InputTimeline timeline = Pull(60, 6);
    for (const auto& f : Pull(500, 40).Frames)
        timeline.Frames.push_back(f);
    LoadStage(1, false, timeline);
    Step(10);
    // Under the threshold the gauge says so: greyed, without its arrow.
    auto* gauge = Engine::FindObjectOfType<Player::PowerGauge>();
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->IsTooWeak());
    EXPECT_FALSE(Active(gauge->GetTransform()->Find("Back")->GetGameObject()));
    Step(15);
    EXPECT_FALSE(Controller()->IsShooting());
    EXPECT_NEAR(Controller()->CurrentShotData().Power(), 0.12f, 1e-4f);
    EXPECT_EQ(Model().GameState(), GameState::Start);
    EXPECT_FALSE(Active(ui->RestartButton()));
    Step(15); // the second pull is on its way
    EXPECT_FALSE(gauge->IsTooWeak());
    EXPECT_TRUE(Active(gauge->GetTransform()->Find("Back")->GetGameObject()));
    Step(10);
    EXPECT_TRUE(Controller()->IsShooting());
    EXPECT_EQ(Model().GameState(), GameState::Main);
    EXPECT_TRUE(Active(ui->RestartButton()));
}

TEST_F(GameFlowTest, GentlePullComesToRestAndTheTryEndsWithTryAgain)
{
    LoadStage(1, false, Pull(130));
    ASSERT_TRUE(StepUntil([&] { return Controller()->IsShotApplied(); }, 60));
    // The ball stops short of the hole; from its rest the try ends, the beat
    // shows and the stage is asked again within 1.5 s.
    int restFrame = -1, frame = 0;
    for (; frame < 30 * 20 && ReloadsAsked() == 0; ++frame)
    {
        Step(1);
        const float speed = glm::length(Ball()->BallRigidBody()->Velocity());
        if (restFrame < 0 && speed < RestRule::RestSpeed)
            restFrame = frame;
        else if (speed >= RestRule::RestSpeed)
            restFrame = -1;
        if (Model().GameState() == GameState::GameOver)
        {
            EXPECT_TRUE(Active(ui->TryAgainText()));
        }
    }
    ASSERT_EQ(ReloadsAsked(), 1);
    EXPECT_TRUE(Seen(states, GameState::GameOver));
    EXPECT_LT(Ball()->GetTransform()->Position().z, 2.f);
    EXPECT_LE(frame - restFrame, 45) << "restart more than 1.5 s after the ball came to rest";
    EXPECT_FALSE(Active(ui->RestartButton()));
    EXPECT_EQ(log->Lines, (Lines{"Event.Continue", "Progression.Continue"}));
    // Nothing wakes the ended try: the ball stays where it stopped.
    const glm::vec3 at = Ball()->GetTransform()->Position();
    Step(30);
    EXPECT_EQ(Ball()->GetTransform()->Position(), at);
    EXPECT_EQ(Model().GameState(), GameState::GameOver);
}

TEST_F(GameFlowTest, RestartSendsClearThenResetAndKeepsTheStage)
{
    LoadStage(2, false, Pull(300));
    Step(30);
    ASSERT_TRUE(Active(ui->RestartButton()));
    ui->RestartButton()->OnClick.Invoke();
    Step(1);
    EXPECT_EQ(log->Lines, (Lines{"Event.ClearStage:2", "Progression.ClearStage:2", "Event.Reset",
                                 "Progression.ResetButton"}));
    EXPECT_EQ(ReloadsAsked(), 1);
    EXPECT_EQ(StoredStage(), 2);
}

TEST_F(GameFlowTest, FallBelowTheStageReloadsWithBothContinueEvents)
{
    LoadStage(1, false);
    Step(2);
    Ball()->GetTransform()->SetPosition({0.f, -10.5f, 0.f});
    Step(5);
    EXPECT_EQ(sounds, (Lines{Shell::FallSound}));
    EXPECT_EQ(log->Lines, (Lines{"Event.Continue", "Progression.Continue"}));
    EXPECT_EQ(ReloadsAsked(), 1);
    EXPECT_EQ(Model().GameState(), GameState::Start); // never GameOver
    EXPECT_EQ(StoredStage(), 1);
}

TEST_F(GameFlowTest, InterstitialOnOddStagesFromThreeWhenAllowed)
{
    struct Case
    {
        int stage;
        bool allowed;
        bool shown;
    } cases[] = {{3, true, true}, {4, true, false}, {5, false, false}, {2, true, false}, {7, true, true}};
    // The completion line goes to the framework's debug log, where the log viewer shows it.
    auto config = std::make_shared<QN::BasicConfig>(QN::BasicConfig::Require());
    config->SetIsDebugMode(true);
    QN::BasicConfig::SetInstance(config);
    auto completions = []
    {
        const std::string out = QN::QNDebug::BasicLogObject().Output();
        std::size_t n = 0;
        for (auto at = out.find("リザルト突入時のインステ広告 完了"); at != std::string::npos;
             at = out.find("リザルト突入時のインステ広告 完了", at + 1))
            ++n;
        return n;
    };
    QN::QNDebug::BasicLogObject().Clear();
    for (const auto& c : cases)
    {
        ads->Allowed = c.allowed;
        ads->Shown = 0;
        LoadStage(c.stage, false);
        Step(2);
        Model().GameClear(2, false); // the ball in the hole
        // The clear is celebrated first: no ad, no panel for a second.
        Step(30);
        EXPECT_EQ(ads->Shown, 0) << "stage " << c.stage;
        EXPECT_FALSE(Active(ui->GetGameClearUI())) << "stage " << c.stage;
        StepUntil([&] { return ads->Shown > 0 || Active(ui->GetGameClearUI()); }, 30);
        EXPECT_EQ(ads->Shown, c.shown ? 1 : 0) << "stage " << c.stage;
        if (c.shown)
        {
            EXPECT_FALSE(Active(ui->GetGameClearUI())) << "panel before the ad is over";
            EXPECT_EQ(Model().GameState(), GameState::GameClear);
            EXPECT_EQ(completions(), 0u);
            ads->Close();
            Step(3);
            EXPECT_EQ(completions(), 1u) << "stage " << c.stage;
            QN::QNDebug::BasicLogObject().Clear();
        }
        EXPECT_EQ(Model().GameState(), GameState::EndInterstitial) << "stage " << c.stage;
        EXPECT_TRUE(Active(ui->GetGameClearUI())) << "stage " << c.stage;
    }
    EXPECT_EQ(completions(), 0u) << "no completion without an ad";
    QN::BasicConfig::SetInstance(nullptr);
}

// At every window shape the game supports, the interstitial's close button
// (the real overlay) lies clear of the game's buttons as the real UI scene
// lays them out there: the restart button and the clear panel's NEXT.
TEST_F(GameFlowTest, TheAdsCloseButtonClearsTheGameButtonsAtEveryWindowShape)
{
    struct Shape
    {
        glm::ivec2 window;
        std::optional<Engine::UI::Rect> safeArea;
    };
    const Shape shapes[] = {
        {{540, 960}, std::nullopt},
        {{360, 640}, std::nullopt},
        {{1080, 1920}, std::nullopt},
        {{540, 1170}, Engine::UI::Rect{{0.f, 34.f}, {540.f, 1100.f}}}, // a notch above, a bar below
        {{800, 600}, std::nullopt},                                    // letterboxed
    };
    auto screenRect = [](Engine::Component* c)
    {
        const auto corners = c->GetComponent<Engine::UI::RectTransform>()->ScreenCorners();
        return Engine::UI::Rect{glm::min(corners[0], corners[2]), glm::max(corners[0], corners[2])};
    };
    auto overlap = [](const Engine::UI::Rect& a, const Engine::UI::Rect& b)
    { return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y; };
    Engine::GameArea::SetWidestAspect(ScreenLayout::WidestGameAspect);
    for (const Shape& shape : shapes)
    {
        SCOPED_TRACE(std::to_string(shape.window.x) + "x" + std::to_string(shape.window.y));
        Engine::Graphics::SetTargetSize(shape.window.x, shape.window.y);
        Engine::UI::Screen::SetSafeAreaOverride(shape.safeArea);
        ads->Allowed = false;
        LoadStage(4, false);
        Step(2);
        ClearAndReachThePanel();
        ASSERT_TRUE(Active(ui->GetGameClearUI()));
        // Both game buttons at once, though the game shows restart only during a try.
        ui->RestartButton()->GetGameObject()->SetActive(true);
        const Services::OverlayView overlay = Services::HouseAdsView::BuildOverlay(
            "Interstitial", std::make_shared<Engine::Texture2D>(), false);
        overlay.Close->GetGameObject()->SetActive(true);
        for (Engine::UI::Canvas* canvas : Engine::UI::Canvas::Sorted())
            canvas->UpdateLayout();
        const Engine::UI::Rect close = screenRect(overlay.Close);
        const Engine::UI::Rect area{{0.f, 0.f}, glm::vec2(Engine::GameArea::Size())};
        EXPECT_TRUE(close.Min.x >= area.Min.x && close.Max.x <= area.Max.x && close.Min.y >= area.Min.y &&
                    close.Max.y <= area.Max.y)
            << "the close button leaves the game's area";
        for (Engine::UI::Button* button : {ui->RestartButton(), ui->GetGameClearUI()->NextButton()})
        {
            const Engine::UI::Rect game = screenRect(button);
            EXPECT_GT(game.Size().x, 0.f) << button->GetGameObject()->Name();
            EXPECT_FALSE(overlap(close, game))
                << button->GetGameObject()->Name() << " at " << game.Min.x << "," << game.Min.y << " - "
                << game.Max.x << "," << game.Max.y << "; close at " << close.Min.x << "," << close.Min.y
                << " - " << close.Max.x << "," << close.Max.y;
        }
    }
    Engine::UI::Screen::SetSafeAreaOverride(std::nullopt);
    Engine::Graphics::SetTargetSize(540, 960);
    Engine::GameArea::SetWidestAspect(0.f);
}

TEST_F(GameFlowTest, NextOnStage999StaysAt999)
{
    LoadStage(999, false);
    Step(2);
    ClearAndReachThePanel();
    ASSERT_TRUE(Active(ui->GetGameClearUI()));
    ui->GetGameClearUI()->NextButton()->OnClick.Invoke();
    Step(1);
    EXPECT_EQ(StoredStage(), 999);
    EXPECT_EQ(ReloadsAsked(), 1);
}

TEST_F(GameFlowTest, StoredStageNumbersOutsideTheStagesPlayTheNearestStage)
{
    struct Case
    {
        int stored;
        int played;
        int next;
    };
    const Case cases[] = {{INT_MIN, 1, 2}, {INT_MIN + 1, 1, 2}, {0, 1, 2},          {1, 1, 2},
                          {999, 999, 999}, {1000, 999, 999},    {INT_MAX, 999, 999}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Stored as another build or an edit might have left it: past the save cap.
        auto record = Common::Save::OmbrelJsonSaveData::Default();
        record.CurrentStageID = c.stored;
        record.IsFirst = false;
        record.Save();
        log->Lines.clear();
        ads->Close = nullptr;
        reloads = reloadsSeen;
        LoadStoredStage();
        EXPECT_EQ(ui->LevelText()->GetText(), "STAGE" + std::to_string(c.played));
        Step(2);
        ClearAndReachThePanel();
        ASSERT_TRUE(Active(ui->GetGameClearUI()));
        ui->GetGameClearUI()->NextButton()->OnClick.Invoke();
        Step(1);
        EXPECT_EQ(Common::Save::OmbrelJsonSaveData::Load().CurrentStageID, c.next);
        EXPECT_EQ(ReloadsAsked(), 1);
        const std::string id = std::to_string(c.played);
        EXPECT_EQ(log->Lines, (Lines{"Event.ClearStage:" + id, "Progression.ClearStage:" + id}));
    }
}

TEST_F(GameFlowTest, StageNumbersBelowOneAreRefusedByTheBuilder)
{
    LoadStage(1, false);
    Stage::StageManager* stages = manager->GetStageManager();
    for (const int number : {INT_MIN, INT_MIN + 1, -1, 0})
    {
        EXPECT_FALSE(stages->BuildStage(number, nullptr)) << number;
        EXPECT_NE(stages->LoadError().find("stage " + std::to_string(number) + ": stage numbers start at 1"),
                  std::string::npos)
            << stages->LoadError();
    }
}

// The first run's title goes as soon as a finger is down: a first drag on the
// title screen is already a pull and shoots; a tap only dismisses it, and the
// next pull shoots.
TEST_F(GameFlowTest, FirstRunTitleIsDismissedByTheFirstTouchAndAFirstDragShoots)
{
    Engine::InputTimeline tap;
    tap.Frames = {{6, {{0, {270.f, 640.f}}}}, {8, {}}};
    struct Case
    {
        const char* what;
        Engine::InputTimeline first;
        bool firstShoots;
    };
    const Case cases[] = {{"a drag", Pull(500, 6), true}, {"a tap", tap, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Engine::InputTimeline timeline = c.first;
        for (const auto& f : Pull(500, 40).Frames)
            timeline.Frames.push_back(f);
        LoadStage(1, true, timeline);
        EXPECT_TRUE(Model().IsTutorial());
        EXPECT_TRUE(Active(ui->Tutorial()));
        EXPECT_TRUE(Active(ui->TitleText()));
        Step(6);
        EXPECT_FALSE(Active(ui->Tutorial())) << "gone with the finger down";
        EXPECT_FALSE(Active(ui->TitleText()));
        EXPECT_FALSE(Model().IsTutorial());
        EXPECT_FALSE(StoredIsFirst());
        Step(19);
        EXPECT_EQ(Controller()->IsShooting(), c.firstShoots);
        if (!c.firstShoots)
        {
            EXPECT_TRUE(Active(ui->AimHint())) << "aiming is live: the pull is shown";
            Step(25);
            EXPECT_TRUE(Controller()->IsShooting()) << "the next pull shoots";
        }
        EXPECT_FALSE(Active(ui->AimHint())) << "the shot is made: the hint has gone";

        // After a restart the stored flag stays off.
        LoadStage(1, StoredIsFirst());
        EXPECT_FALSE(Model().IsTutorial());
        EXPECT_FALSE(Active(ui->Tutorial()));
    }
}

TEST_F(GameFlowTest, MergeDoublesTheBallOnStageThree)
{
    LoadStage(3, false, Pull(500));
    const auto stageBalls = Engine::FindObjectsOfType<Stage::StageBall>().size();
    ASSERT_TRUE(StepUntil([&] { return Controller()->IsShotApplied(); }, 60));
    const int pulsesBefore = pulses; // touch and shot pulses are behind us
    ASSERT_TRUE(StepUntil([&] { return Ball()->GetBallNumber() == Player::BallNumber::Number4; }, 300));
    EXPECT_EQ(pulses, pulsesBefore + 1);
    EXPECT_EQ(sounds, (Lines{Shell::TouchSound, Shell::ShotSound, Shell::MergeSound}));
    Step(15); // after the "Grow" pop the model rests at half the list's SizeRate
    EXPECT_NEAR(Ball()->GetTransform()->Find("Model")->LocalScale().x, 1.08f * 0.5f, 1e-4f);
    // The merged 2 is gone; the 64 beside the line stays.
    EXPECT_EQ(Engine::FindObjectsOfType<Stage::StageBall>().size(), stageBalls - 1);
}

TEST_F(GameFlowTest, ClearPanelShowsTheHighestNumberTheBestAndStarsAndKeepsTheBest)
{
    // Stage 1: its one 2 merges on the straight line, and 4 is the most it can reach.
    for (int run = 0; run < 2; ++run)
    {
        LoadStage(1, false, Pull(500));
        ASSERT_TRUE(StepUntil([&] { return Active(ui->GetGameClearUI()); }));
        EXPECT_EQ(ui->GetGameClearUI()->ResultText()->GetText(), "4  BEST 4  \u2605\u2605\u2605") << run;
    }
    const auto best = Common::Save::StageBestData::Load();
    EXPECT_EQ(best.BestNumber(1), 4);
    EXPECT_EQ(best.BestStars(1), 3);
    EXPECT_EQ(best.BestNumber(2), 0);
    // The progress record goes on as before beside it (the clear moved it on).
    EXPECT_EQ(StoredStage(), 2);
}

TEST_F(GameFlowTest, ANewElementsHintShowsUntilTheShot)
{
    LoadStage(20, false, Pull(500)); // the first stage with a slope
    ASSERT_NE(ui->HintText(), nullptr);
    EXPECT_EQ(ui->HintText()->GetText(), "SLOPES PULL YOUR BALL!");
    Step(1);
    EXPECT_TRUE(Active(ui->HintText()));
    ASSERT_TRUE(StepUntil([&] { return Controller()->IsShooting(); }, 60));
    Step(2);
    EXPECT_FALSE(Active(ui->HintText()));
    LoadStage(21, false);
    Step(1);
    EXPECT_FALSE(Active(ui->HintText())); // stages without a new element show none
}

} // namespace
} // namespace Quorl::Game::Testing

namespace Quorl::Game::Testing
{
namespace
{

// The clear is kept as it happens: a quit at the clear panel resumes at the
// next stage; NEXT loads it without advancing again; the panel's restart
// replays the cleared stage and leaves the progress where it is.
TEST_F(GameFlowTest, TheClearIsKeptWhenItHappens)
{
    LoadStage(1, false, Pull(500));
    ASSERT_TRUE(StepUntil([&] { return Model().GameState() == GameState::GameClear; }));
    EXPECT_EQ(StoredStage(), 2) << "progress recorded at the clear";
    ASSERT_TRUE(StepUntil([&] { return Active(ui->GetGameClearUI()); }));

    // Quit here: the next start plays stage 2.
    LoadStoredStage();
    EXPECT_EQ(ui->LevelText()->GetText(), "STAGE2");
    EXPECT_EQ(StoredStage(), 2);

    // Clear stage 2 and take NEXT: stage 3 is stored once.
    LoadStage(2, false, Pull(500));
    ASSERT_TRUE(StepUntil([&] { return Active(ui->GetGameClearUI()); }));
    ui->GetGameClearUI()->NextButton()->OnClick.Invoke();
    Step(2);
    EXPECT_EQ(StoredStage(), 3);

    // Clear stage 1 again from a save at 5 (a replay): the progress stays at 5.
    LoadStage(5, false);
    Model().ReplayNext(1);
    LoadStoredStage(Pull(500));
    EXPECT_EQ(ui->LevelText()->GetText(), "STAGE1");
    ASSERT_TRUE(StepUntil([&] { return Active(ui->GetGameClearUI()); }));
    EXPECT_EQ(StoredStage(), 5);

    // The panel's restart replays the cleared stage; the progress stays.
    LoadStage(1, false, Pull(500));
    ASSERT_TRUE(StepUntil([&] { return Active(ui->GetGameClearUI()); }));
    ASSERT_TRUE(Active(ui->RestartButton()));
    reloads = reloadsSeen;
    ui->RestartButton()->OnClick.Invoke();
    Step(1);
    EXPECT_EQ(ReloadsAsked(), 1);
    EXPECT_EQ(StoredStage(), 2);
    LoadStoredStage();
    EXPECT_EQ(ui->LevelText()->GetText(), "STAGE1") << "the restart replays the cleared stage";
    EXPECT_EQ(StoredStage(), 2);
}

// After an interstitial closes no touch reaches the game for half a second:
// a tap at 0.3 s is not the game's, one at 0.7 s is.
TEST_F(GameFlowTest, TouchesWaitHalfASecondAfterTheAdCloses)
{
    ads->Allowed = true;
    LoadStage(3, false);
    Step(2);
    Model().GameClear(2, false);
    ASSERT_TRUE(StepUntil([&] { return ads->Close != nullptr; }, 90));
    int starts = 0;
    Input::InputManager::Acquire()
        ->OnTouchStartAsObservable()
        .Subscribe([&](Engine::Rx::Unit) { ++starts; })
        .AddTo(ui);
    const double closedAt = Engine::Time::Now();
    ads->Close();
    Engine::InputTimeline taps;
    for (const double at : {0.3, 0.7})
    {
        taps.Frames.push_back({0, {{0, {270.f, 300.f}}}, closedAt + at});
        taps.Frames.push_back({0, {}, closedAt + at + 0.1});
    }
    Engine::Input::UseTimeline(taps);
    Step(20); // 0.67 s
    EXPECT_EQ(starts, 0) << "a tap 0.3 s after the close reached the game";
    Step(10);
    EXPECT_EQ(starts, 1);
}

} // namespace
} // namespace Quorl::Game::Testing
