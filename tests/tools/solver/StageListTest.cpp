// The stage list as the solver plays it: every stage builds with its hole and
// shows the ball above the banner at the start; stage 1 clears with straight
// pulls of the tutorial gesture's length; the report is the same from one job
// as from several.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/flow/InGameManager.h"
#include "quorl/play/player/PlayerBall.h"
#include "quorl/play/player/PlayerBallController.h"
#include "quorl/play/stage/StageData.h"
#include "tests/engine/core/TempFolder.h"
#include "tools/solver/HeadlessStage.h"
#include "tools/solver/Solver.h"

namespace Quorl::Tools::Solver
{
namespace
{

// Each test gets the real stage content, the scenes from the test data and a temporary save. The
// save is also how a test picks its stage: SetProgress writes the number, and loading reads it
// back.
class StageListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Log::SetLevel(Engine::Log::Level::Warning);
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        // Follows the change of content directory, so nothing cached from an earlier one is used.
        Game::StageContent::ClearCache();
        RegisterComponents();
        UseSceneDirectory(std::string(QUORL_TEST_DATA_DIR) + "/game/Scenes");
        store = std::make_unique<TemporarySaveStore>();
    }
    void TearDown() override
    {
        // Input state is global, and a pull left half done would carry over into the next test.
        Engine::Input::Reset();
        store.reset();
    }

    // Gives 0 when the list cannot be loaded, which the caller's lower bound of 100 then turns
    // into a failure instead of a loop over nothing.
    static int StageCount()
    {
        std::string error;
        auto list = Game::StageContent::Load<Game::Stage::StageDataList>("StageDataList", error);
        return list ? static_cast<int>(list->DataList.size()) : 0;
    }

    std::unique_ptr<TemporarySaveStore> store;
};

TEST_F(StageListTest, EveryStageBuildsAndShowsTheBallAboveTheBanner)
{
    const ShotOptions screen;
    std::string error;
    const float bannerTop = BannerStripTop(screen.Screen, error).value_or(0.f);
    EXPECT_GT(bannerTop, 0.f) << error;
    const int count = StageCount();
    EXPECT_GE(count, 100);
    for (int stage = 1; stage <= count; ++stage)
    {
        store->SetProgress(stage, false);
        Engine::Graphics::SetTargetSize(screen.Screen.x, screen.Screen.y);
        Engine::Testing::FrameRunner runner(1.f / 30.f);
        const LoadedStage loaded = LoadStoredStage(runner);
        ASSERT_NE(loaded.Manager, nullptr) << "stage " << stage << ": " << loaded.Error;
        runner.Step(1);
        const auto* camera = Engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        const glm::vec3 ball = camera->WorldToScreenPoint(
            loaded.Manager->GetPlayerBallController()->GetPlayerBall()->GetTransform()->Position());
        EXPECT_GT(ball.z, 0.f) << "stage " << stage;
        EXPECT_GT(ball.x, 0.f) << "stage " << stage;
        EXPECT_LT(ball.x, static_cast<float>(screen.Screen.x)) << "stage " << stage;
        // The ball in the lower part of the screen, with room below it to
        // pull without reaching the banner.
        EXPECT_GT(ball.y, bannerTop + 100.f) << "stage " << stage;
        EXPECT_LT(ball.y, static_cast<float>(screen.Screen.y) * 0.7f) << "stage " << stage;
    }
}

TEST_F(StageListTest, StageOneClearsWithStraightPullsOfTheTutorialGesture)
{
    // Reference units; the tutorial's hint drags about 260 of them.
    for (float pull : {250.f, 260.f, 300.f, 500.f})
    {
        store->SetProgress(1, false); // a clear records stage 2
        const ShotOptions options;
        const ShotOutcome outcome =
            PlayStage(PullTimeline({270.f, 640.f}, PullPixels(PullFor(0.f, pull), options.Screen)), options);
        EXPECT_TRUE(outcome.Cleared) << pull << " units";
        EXPECT_GE(outcome.Merges, 1) << pull << " units";
    }
}

// A pull is measured on the reference canvas: the same gesture, as a share
// of the screen, gives the same shot and the same try at any window size,
// and one under the threshold fires nothing at any of them.
TEST_F(StageListTest, TheSameShareOfTheScreenGivesTheSameShotAtAnyWindowSize)
{
    std::optional<ShotOutcome> first;
    for (const glm::ivec2 screen : {glm::ivec2(540, 960), glm::ivec2(360, 640), glm::ivec2(1080, 1920)})
    {
        ShotOptions options;
        options.Screen = screen;
        const glm::vec2 start = glm::vec2(screen) * glm::vec2(0.5f, 0.667f);
        store->SetProgress(2, false);
        const ShotOutcome o =
            PlayStage(PullTimeline(start, PullPixels(PullFor(8.f, 320.f), screen)), options);
        ASSERT_TRUE(o.Fired) << screen.x;
        if (!first)
            first = o;
        // Pixels back to reference units round differently per size: the
        // same try, to the step, with the balls where they were to a hair.
        EXPECT_EQ(o.Cleared, first->Cleared) << screen.x;
        EXPECT_EQ(o.Rested, first->Rested) << screen.x;
        EXPECT_EQ(o.HighestNumber, first->HighestNumber) << screen.x;
        EXPECT_EQ(o.TrySeconds, first->TrySeconds) << screen.x;
        const ShotOutcome weak =
            PlayStage(PullTimeline(start, PullPixels(PullFor(0.f, 95.f), screen)), options);
        EXPECT_FALSE(weak.Fired) << screen.x;
    }
}

// The framing is measured above the banner the game lays out: the game's own
// scenes build with what the solver registers, and a UI scene the solver
// cannot build is an error, never a banner at 0 px.
TEST_F(StageListTest, TheBannerIsMeasuredOnTheGameScenesOrNotAtAll)
{
    const ShotOptions options;
    std::string error;
    UseSceneDirectory(std::string(QUORL_CONTENT_DIR) + "/Scenes");
    const std::optional<float> top = BannerStripTop(options.Screen, error);
    ASSERT_TRUE(top.has_value()) << error;
    EXPECT_GT(*top, 100.f);
    EXPECT_LT(*top, 200.f);

    const Engine::Testing::TempFolder folder("quorl-solver-scenes");
    folder.Write("MainGameUi.scene.json",
                 R"({"objects": [{"name": "MainGameUi", "components": [{"type": "NoSuchLayout"}]}]})");
    UseSceneDirectory(folder.Path());
    error.clear();
    EXPECT_FALSE(BannerStripTop(options.Screen, error).has_value());
    EXPECT_NE(error.find("NoSuchLayout"), std::string::npos) << error;
}

TEST_F(StageListTest, TheReportIsTheSameFromOneJobAsFromSeveral)
{
    GridOptions grid;
    grid.Directions = 3;
    grid.Powers = 3;
    std::string error;
    grid.Shot.BannerTop = BannerStripTop(grid.Shot.Screen, error).value_or(0.f);
    std::string one, three;
    for (int jobs : {1, 3})
    {
        SolveOptions options;
        options.Jobs = jobs;
        std::ostringstream csv;
        WriteCsv(csv, SolveStages({1, 2, 4}, grid, options));
        (jobs == 1 ? one : three) = csv.str();
    }
    EXPECT_EQ(one, three);
    EXPECT_NE(one.find("\n4,9,"), std::string::npos) << one;
}

} // namespace
} // namespace Quorl::Tools::Solver
