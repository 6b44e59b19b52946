// The stage list as the solver plays it: every stage builds with its hole and
// shows the ball above the banner at the start; stage 1 clears with straight
// pulls of the tutorial gesture's length; the report is the same from one job
// as from several.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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
#include "tools/solver/HeadlessStage.h"
#include "tools/solver/Solver.h"

namespace Quorl::Tools::Solver
{
namespace
{

class StageListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Log::SetLevel(Engine::Log::Level::Warning);
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        Game::StageContent::ClearCache();
        RegisterComponents();
        UseSceneDirectory(std::string(QUORL_TEST_DATA_DIR) + "/game/Scenes");
        store = std::make_unique<TemporarySaveStore>();
    }
    void TearDown() override
    {
        Engine::Input::Reset();
        store.reset();
    }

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
    const float bannerTop = BannerStripTop(screen.Screen);
    EXPECT_GT(bannerTop, 0.f) << "the in-game UI keeps no banner strip";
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
    store->SetProgress(1, false);
    for (float pull : {190.f, 220.f, 250.f, 500.f})
    {
        const ShotOutcome outcome = PlayStage(PullTimeline({270.f, 640.f}, PullFor(0.f, pull)));
        EXPECT_TRUE(outcome.Cleared) << pull << " px";
        EXPECT_GE(outcome.Merges, 1) << pull << " px";
    }
}

TEST_F(StageListTest, TheReportIsTheSameFromOneJobAsFromSeveral)
{
    GridOptions grid;
    grid.Directions = 3;
    grid.Powers = 3;
    grid.Shot.BannerTop = BannerStripTop(grid.Shot.Screen);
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
