// Recorded touch sessions: the recorder's file plays back as the same session.
#include "tests/quorl/play/GameFlowFixture.h"

#include <filesystem>
#include <optional>

#include "quorl/play/input/TouchRecorder.h"
#include "tests/engine/core/TempFolder.h"

namespace Quorl::Game::Testing
{
namespace
{

// Plays stage 1 twice in one test: first from a pull built in code while the recorder writes a
// file, then from the timeline loaded back from that file. Both runs must reach the end state, and
// the ball's last position is compared between them.
TEST_F(GameFlowTest, RecordedSessionPlaysBackTheSameClear)
{
    const Engine::Testing::TempFolder folder("quorl-record");
    const auto file = folder.Path() / "recording.json";
    LoadStage(1, false, Pull(430, 6, {-40, 0}));
    Input::TouchRecorder::Start(file.string());
    if (const char* keep = std::getenv("QUORL_KEEP_RECORDING"))
        Input::TouchRecorder::Start(keep);
    ASSERT_TRUE(StepUntil([&] { return Model().GameState() == GameState::EndInterstitial; }));
    std::string error;
    ASSERT_TRUE(Input::TouchRecorder::Stop(&error)) << error;
    // Copied by value before the second LoadStage, which sets the stage up again.
    const glm::vec3 firstEnd = Ball()->GetTransform()->Position();

    auto replay = Engine::LoadInputTimeline(file.string(), error);
    ASSERT_TRUE(replay) << error;
    // A recording of fewer than three frames stops the test here, before it is replayed.
    ASSERT_GE(replay->Frames.size(), 3u);
    LoadStage(1, false, *replay);
    ASSERT_TRUE(StepUntil([&] { return Model().GameState() == GameState::EndInterstitial; }));
    const glm::vec3 secondEnd = Ball()->GetTransform()->Position();
    EXPECT_EQ(firstEnd, secondEnd); // bit-identical physics from the same touches
}

// Replays a recording kept with the test data, so a change that makes this stored session miss the
// clear shows up here even when recording and replaying still agree with each other.
TEST_F(GameFlowTest, CommittedRecordingClearsStageOne)
{
    std::string error;
    auto replay = Engine::LoadInputTimeline(
        std::string(QUORL_TEST_DATA_DIR) + "/game/replays/stage1-clear.json", error);
    ASSERT_TRUE(replay) << error;
    LoadStage(1, false, *replay);
    EXPECT_TRUE(StepUntil([&] { return Model().GameState() == GameState::EndInterstitial; }));
    // The whole log is compared, so an extra, missing or reordered event line fails too.
    EXPECT_EQ(log->Lines, (std::vector<std::string>{"Event.Not2048:1", "Progression.Not2048:1"}));
}

// A recorded shot gives the same try at any frame rate and under a jittery
// clock: the same outcome, the same try length and every ball where the
// deciding step left it.
TEST_F(GameFlowTest, ARecordedShotPlaysTheSameAtAnyFrameRate)
{
    // A stage where a straight shot merges on its way (the chain is what a
    // late or early step would change).
    const Engine::InputTimeline pull = Pull(430, 6, {-25, 0});
    // Zero means that no stage has been found yet. It keeps the loop running and is what the
    // assertion after it tests.
    int stage = 0;
    for (int candidate = 3; candidate <= 20 && stage == 0; ++candidate)
    {
        // PlayStage takes no stage number, so the stage is chosen through the stored progress
        // before each call.
        store->SetProgress(candidate, false);
        if (Tools::Solver::PlayStage(pull).Merges >= 2)
            stage = candidate;
    }
    ASSERT_NE(stage, 0) << "no stage of 3-20 merges twice on this pull";

    LoadStage(stage, false, pull);
    // Started with an empty path: this recording is fetched through Timeline() after Stop instead
    // of being read from a file.
    Input::TouchRecorder::Start("");
    ASSERT_TRUE(StepUntil([&] { return Controller()->IsShotApplied(); }, 90));
    // Keeps recording for five more steps, so that the timeline reaches beyond the step in which
    // the shot was applied.
    Step(5);
    ASSERT_TRUE(Input::TouchRecorder::Stop());
    const Engine::InputTimeline recorded = Input::TouchRecorder::Timeline();
    // The replays below run at other frame lengths, so the recording has to carry times and not
    // just a sequence of frames.
    ASSERT_TRUE(recorded.Timed());
    runner.reset();

    struct Rate
    {
        const char* name;
        float frameTime;
        bool jittery;
    } rates[] = {{"30 Hz", 1.f / 30.f, false},
                 {"24 Hz", 1.f / 24.f, false},
                 {"60 Hz", 1.f / 60.f, false},
                 {"144 Hz", 1.f / 144.f, false},
                 {"jittery 40 Hz", 1.f / 40.f, true}};
    std::optional<Tools::Solver::ShotOutcome> first;
    for (const Rate& rate : rates)
    {
        Tools::Solver::ShotOptions options;
        options.FrameTime = rate.frameTime;
        options.JitteryClock = rate.jittery;
        // Set again before every run, so that each rate starts on the same stage whatever the run
        // before it left in the store.
        store->SetProgress(stage, false);
        const Tools::Solver::ShotOutcome o = Tools::Solver::PlayStage(recorded, options);
        ASSERT_TRUE(o.Fired) << rate.name;
        ASSERT_TRUE(o.Cleared || o.Fell || o.Rested) << rate.name << ": the try did not end";
        if (!first)
        {
            // The 30 Hz run becomes the reference that the four other rates are compared with.
            first = o;
            EXPECT_GE(o.Merges, 2);
            continue;
        }
        EXPECT_EQ(o.Cleared, first->Cleared) << rate.name;
        EXPECT_EQ(o.Fell, first->Fell) << rate.name;
        EXPECT_EQ(o.Rested, first->Rested) << rate.name;
        EXPECT_EQ(o.HighestNumber, first->HighestNumber) << rate.name;
        EXPECT_EQ(o.Merges, first->Merges) << rate.name;
        // Even the try length must agree to within rounding of a double. A length counted in whole
        // rendered frames would differ between 1/24 s and 1/144 s frames.
        EXPECT_DOUBLE_EQ(o.TrySeconds, first->TrySeconds) << rate.name;
        EXPECT_EQ(o.FinalState, first->FinalState) << rate.name;
    }
}

} // namespace
} // namespace Quorl::Game::Testing
