// Recorded touch sessions: the recorder's file plays back as the same session.
#include "tests/quorl/play/GameFlowFixture.h"

#include <filesystem>

#include "quorl/play/input/TouchRecorder.h"

namespace Quorl::Game::Testing
{
namespace
{

TEST_F(GameFlowTest, RecordedSessionPlaysBackTheSameClear)
{
    const auto file =
        std::filesystem::temp_directory_path() / ("quorl-record-" + std::to_string(::getpid()) + ".json");
    LoadStage(1, false, Pull(430, 6, {-40, 0}));
    Input::TouchRecorder::Start(file.string());
    if (const char* keep = std::getenv("QUORL_KEEP_RECORDING"))
        Input::TouchRecorder::Start(keep);
    ASSERT_TRUE(StepUntil([&] { return Shell::State() == GameState::EndInterstitial; }));
    std::string error;
    ASSERT_TRUE(Input::TouchRecorder::Stop(&error)) << error;
    const glm::vec3 firstEnd = Ball()->GetTransform()->Position();

    auto replay = Engine::LoadInputTimeline(file.string(), error);
    ASSERT_TRUE(replay) << error;
    ASSERT_GE(replay->Frames.size(), 3u);
    LoadStage(1, false, *replay);
    ASSERT_TRUE(StepUntil([&] { return Shell::State() == GameState::EndInterstitial; }));
    const glm::vec3 secondEnd = Ball()->GetTransform()->Position();
    EXPECT_EQ(firstEnd, secondEnd); // bit-identical physics from the same touches
    std::filesystem::remove(file);
}

TEST_F(GameFlowTest, CommittedRecordingClearsStageOne)
{
    std::string error;
    auto replay = Engine::LoadInputTimeline(
        std::string(QUORL_TEST_DATA_DIR) + "/game/replays/stage1-clear.json", error);
    ASSERT_TRUE(replay) << error;
    LoadStage(1, false, *replay);
    EXPECT_TRUE(StepUntil([&] { return Shell::State() == GameState::EndInterstitial; }));
    EXPECT_EQ(log->Lines, (std::vector<std::string>{"Event.Not2048:1", "Progression.Not2048:1"}));
}

} // namespace
} // namespace Quorl::Game::Testing
