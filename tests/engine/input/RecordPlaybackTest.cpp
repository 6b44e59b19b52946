// --record writes a session's touches as a timeline; --input plays it back
// with the same touches in the same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <fmt/format.h>

#include "engine/app/App.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/TouchTracker.h"

namespace Engine
{
namespace
{

namespace fs = std::filesystem;

// Touches per frame, every field.
using Session = std::map<std::int64_t, std::string>;

// fmt prints a float with the shortest digits that read back to the same value, so equal strings
// mean equal coordinates, not merely close ones.
std::string Describe(const std::vector<Touch>& touches)
{
    std::string text;
    for (const Touch& t : touches)
        text += fmt::format("[{} {} ({},{}) d({},{})]", t.FingerId, ToString(t.Phase), t.Position.x,
                            t.Position.y, t.DeltaPosition.x, t.DeltaPosition.y);
    return text;
}

// Runs the whole app several times within one test. A hook feeds device events into the tracker
// before the input module starts the frame, and another notes the resulting touches during Update,
// so live and replayed sessions are seen at the same point.
class RecordPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Input state is global and outlives a run, so it is cleared before and after each test.
        Input::Reset();
        dir = fs::path(QUORL_BINARY_DIR) / "input-record-test" /
              testing::UnitTest::GetInstance()->current_test_info()->name();
        // Emptied first, so a recording left by an earlier run cannot stand in for one this run
        // failed to write.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Device events go in before the input module starts the frame.
        feedHook = FrameHooks::Add(
            FramePhase::BeforeUpdate,
            [this]
            {
                if (feed)
                    feed(Time::FrameCount(), Input::Tracker());
            },
            -200);
        probeHook = FrameHooks::Add(FramePhase::Update,
                                    [this]
                                    {
                                        // Frames without touches get no key, so a touch missing on
                                        // replay shows up as a missing entry when the maps are
                                        // compared.
                                        if (seen && !Input::Touches().empty())
                                            (*seen)[Time::FrameCount()] = Describe(Input::Touches());
                                    });
    }
    void TearDown() override
    {
        // Both hooks capture this, so they have to go before the fixture is destroyed.
        FrameHooks::Remove(feedHook);
        FrameHooks::Remove(probeHook);
        Input::Reset();
    }

    // Returns the app's exit code. A null session runs without noting touches. The pointer is
    // dropped afterwards because it refers to the caller's local.
    int Run(std::vector<std::string> args, Session* session)
    {
        seen = session;
        Input::RegisterFlags(); // what Platform::Register() does for a program
        args.insert(args.begin(), {"--headless", "--data-dir", (dir / "data").string()});
        const int code = App::Run(args);
        seen = nullptr;
        return code;
    }

    fs::path dir;
    // Empty while a recording plays back, so the touches can then come only from the timeline.
    std::function<void(std::int64_t, InputDetail::TouchTracker&)> feed;
    Session* seen = nullptr;
    FrameHooks::HookId feedHook = 0;
    FrameHooks::HookId probeHook = 0;
};

TEST_F(RecordPlayback, ADeviceSessionPlaysBackTouchForTouch)
{
    // Drags, a finger that moves as it lifts, a tap within one frame, two
    // fingers at once and a cancellation.
    feed = [](std::int64_t frame, InputDetail::TouchTracker& t)
    {
        switch (frame)
        {
        case 3:
            // Down and move fall in one frame, so the recording has to keep what the frame ended
            // up showing and not the separate events.
            t.FingerDown(7, {10.f, 10.f});
            t.FingerMove(7, {12.5f, 10.f});
            break;
        case 5:
            t.FingerMove(7, {20.25f, 30.f});
            break;
        case 6:
            t.FingerMove(7, {20.25f, 30.f}); // no change
            break;
        case 8:
            t.FingerUp(7, {25.f, 35.1f});
            break;
        case 10:
            t.FingerDown(3, {100.f, 100.f});
            t.FingerUp(3, {101.f, 99.f});
            break;
        case 12:
            // One third has no short decimal form, so the replay matches only if positions are
            // written with enough digits.
            t.FingerDown(0, {1.f / 3.f, 2.f});
            t.FingerDown(1, {300.f, 400.f});
            break;
        case 13:
            t.FingerMove(1, {310.f, 380.f});
            t.FingerUp(0, {1.f / 3.f, 2.f});
            break;
        case 15:
            t.CancelAll();
            break;
        default:
            break;
        }
    };
    const std::string recording = (dir / "session.json").string();
    Session live;
    // Twenty frames leave room after the last event, the cancellation on frame 15.
    ASSERT_EQ(Run({"--frames", "20", "--record", recording}, &live), 0);
    feed = nullptr;
    // Without a floor on the size, two empty sessions would compare equal and prove nothing.
    ASSERT_GE(live.size(), 8u);

    Session replayed;
    ASSERT_EQ(Run({"--frames", "20", "--input", recording}, &replayed), 0);
    EXPECT_EQ(replayed, live);
    EXPECT_FALSE(Input::HasTimeline()); // the run's timeline ends with it
    EXPECT_FALSE(Input::IsRecording());

    // A recording of the playback is the same file.
    const std::string again = (dir / "again.json").string();
    // Plays and records at once. The two files are compared as parsed timelines, not byte by byte.
    ASSERT_EQ(Run({"--frames", "20", "--input", recording, "--record", again}, nullptr), 0);
    std::string error;
    const auto first = LoadInputTimeline(recording, error);
    ASSERT_TRUE(first) << error;
    const auto second = LoadInputTimeline(again, error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(*second, *first);
}

TEST_F(RecordPlayback, BadInputOrRecordFilesStopTheRunBeforeTheFirstFrame)
{
    // Valid JSON with the wrong shape: "touches" is a number where a list is required.
    std::ofstream(dir / "broken.json") << "{\"frames\": [\n{\"frame\": 2, \"touches\": 5}]}";
    const std::vector<std::vector<std::string>> cases = {
        {"--input", (dir / "missing.json").string()},
        {"--input", (dir / "broken.json").string()},
        {"--record", (dir / "no-such-folder" / "out.json").string()},
    };
    for (const auto& args : cases)
    {
        SCOPED_TRACE(args.at(1));
        std::vector<std::string> all = args;
        // Bounds the run, so a bad file that was wrongly accepted fails the checks below and does
        // not keep the app going.
        all.insert(all.end(), {"--frames", "5"});
        std::int64_t frames = 0;
        const auto counter = FrameHooks::Add(FramePhase::Update, [&frames] { ++frames; });
        EXPECT_EQ(Run(all, nullptr), 1);
        // The hook holds a reference to the local counter, so it is removed before that goes out
        // of scope.
        FrameHooks::Remove(counter);
        EXPECT_EQ(frames, 0);
        EXPECT_FALSE(Input::HasTimeline());
        EXPECT_FALSE(Input::IsRecording());
    }
}

TEST(InputTimelineFormat, WrittenTimelinesReadBackUnchanged)
{
    InputTimeline timeline;
    // Covers a tiny value, a negative one, each of the two end flags set once, and a frame with no
    // touches, which must survive as an entry of its own.
    timeline.Frames = {
        {1, {{0, {0.1f, 1e-7f}, false, false}, {5, {1234.567f, -3.f}, false, false}}},
        {2, {{0, {0.2f, 7.f}, false, true}, {5, {1.f, 2.f}, true, false}}},
        {9, {}},
    };
    std::string error;
    const auto parsed = ParseInputTimeline(FormatInputTimeline(timeline), "written", error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(*parsed, timeline);
    // A timed timeline keeps its times to the bit.
    InputTimeline timed = timeline;
    // All three entries get a time because the parser refuses a mix of timed and untimed ones. 0.1
    // and 1/3 are not exact in binary, so they come back equal only if enough digits are written.
    timed.Frames[0].Time = 0.1;
    timed.Frames[1].Time = 1.0 / 3.0;
    timed.Frames[2].Time = 2.5;
    const auto timedBack = ParseInputTimeline(FormatInputTimeline(timed), "written", error);
    ASSERT_TRUE(timedBack) << error;
    EXPECT_EQ(*timedBack, timed);
    EXPECT_TRUE(timedBack->Timed());
    // A timeline with no frames still has to be written as a valid document with an empty list.
    const auto empty = ParseInputTimeline(FormatInputTimeline({}), "written", error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->Frames.empty());
}

} // namespace
} // namespace Engine
