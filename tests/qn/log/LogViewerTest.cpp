/*
 * Drives the log viewer through its opening swipe, its list of logs and its single instance, and
 * checks the state it reports. The fixture turns debug mode on, obtains the viewer and takes the
 * basic log out of its list. Two tests feed StepSwipe with pointer states directly, while the
 * finger test runs whole frames over a scripted touch timeline. The list tests rely on QNDebug
 * objects made with true as their second argument entering the list by themselves, so the order of
 * their declarations matters.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "qn/log/LogViewer.h"
#include "qn/log/QNDebug.h"
#include "tests/qn/log/DebugModeFixture.h"

namespace
{

using QN::LogViewer;
using QN::QNDebug;

class LogViewerTest : public DebugModeFixture
{
protected:
    void SetUp() override
    {
        // Must run before the viewer is fetched: it installs the debug-mode config and touches the
        // basic log, which the last step then removes from the list.
        DebugModeFixture::SetUp();
        viewer = LogViewer::CreateInstance();
        // Start from an empty list whatever ran earlier in the process.
        viewer->Remove(&QNDebug::BasicLogObject());
    }
    LogViewer* viewer = nullptr;
};

// The pointer as StepSwipe sees it in one frame; the screen width is passed separately.
struct Pointer
{
    bool released;
    bool held;
    float x;
};

// Screen 800 wide: arming below x 100, opening above x 700.
TEST_F(LogViewerTest, SwipeStateMachine)
{
    struct Case
    {
        const char* name;
        std::vector<Pointer> frames;
        bool armed;
        bool shown;
    };
    // The released flag disarms only while the log is hidden. In the fourth-last case below,
    // lifting at 400 clears the arming, so 750 opens nothing; in the last one the release at 790
    // comes after opening, and both flags stay set.
    const Case cases[] = {
        {"left to right opens", {{false, true, 50}, {false, true, 400}, {false, true, 750}}, true, true},
        {"start away from the left edge", {{false, true, 150}, {false, true, 750}}, false, false},
        {"reach only the middle", {{false, true, 20}, {false, true, 699}}, true, false},
        {"edges are exclusive", {{false, true, 100}, {false, true, 700}}, false, false},
        {"lifting between the edges disarms",
         {{false, true, 20}, {false, true, 400}, {true, false, 400}, {false, true, 750}},
         false,
         false},
        {"a new swipe after lifting must start at the left",
         {{false, true, 20}, {true, false, 400}, {false, true, 30}, {false, true, 780}},
         true,
         true},
        {"hovering without the button does nothing", {{false, false, 20}, {false, false, 780}}, false, false},
        {"release while shown keeps it shown",
         {{false, true, 20}, {false, true, 790}, {true, false, 790}},
         true,
         true},
    };
    for (const auto& c : cases)
    {
        // All cases share one viewer, so an armed or shown state from the previous case would leak
        // into this one without the reset.
        viewer->ResetState();
        for (const auto& p : c.frames)
            viewer->StepSwipe(p.released, p.held, p.x, 800.f);
        EXPECT_EQ(viewer->IsLeftOver(), c.armed) << c.name;
        EXPECT_EQ(viewer->IsShowLog(), c.shown) << c.name;
    }
}

TEST_F(LogViewerTest, CloseHidesAndASwipeOpensAgain)
{
    viewer->StepSwipe(false, true, 10, 800);
    viewer->StepSwipe(false, true, 790, 800);
    ASSERT_TRUE(viewer->IsShowLog());
    viewer->CloseLog();
    EXPECT_FALSE(viewer->IsShowLog());
    // Closing clears the arming too. Were it kept, a pointer held beyond 700 would reopen the log
    // without a new start at the left edge.
    EXPECT_FALSE(viewer->IsLeftOver());
    viewer->StepSwipe(false, true, 10, 800);
    viewer->StepSwipe(false, true, 790, 800);
    EXPECT_TRUE(viewer->IsShowLog());
}

// A finger swiping from the left edge to the right one opens the viewer (a
// scripted touch timeline, as --input gives, with no mouse at all), and the
// game sees that finger cancelled, never lifted: the swipe fires no shot.
TEST_F(LogViewerTest, AFingerSwipeOpensTheViewerAndIsNotTheGamesTouch)
{
    Engine::Input::Reset();
    Engine::Input::SetScreenSize({800, 600});
    // Timeline entries are keyed by absolute frame number, so they are placed relative to the
    // current count. The empty entry at frame + 6 is the finger leaving the screen.
    const std::int64_t frame = Engine::Time::FrameCount();
    Engine::InputTimeline timeline;
    timeline.Frames = {
        {frame + 2, {{.FingerId = 0, .Position = {20.f, 300.f}}}},
        {frame + 3, {{.FingerId = 0, .Position = {300.f, 300.f}}}},
        {frame + 4, {{.FingerId = 0, .Position = {780.f, 300.f}}}},
        {frame + 6, {}},
    };
    Engine::Input::UseTimeline(timeline);
    std::vector<Engine::TouchPhase> gameSaw;
    // Eight steps run past the entry at frame + 6, so a lift wrongly passed on to the game would
    // be collected as well.
    for (int i = 0; i < 8; ++i)
    {
        runner.Step(1);
        for (const Engine::Touch& touch : Engine::Input::Touches())
            gameSaw.push_back(touch.Phase);
    }
    EXPECT_TRUE(viewer->IsShowLog());
    ASSERT_FALSE(gameSaw.empty());
    EXPECT_EQ(gameSaw.back(), Engine::TouchPhase::Canceled);
    EXPECT_EQ(std::count(gameSaw.begin(), gameSaw.end(), Engine::TouchPhase::Ended), 0);
    // Input is static state, so the timeline and its touches are dropped before another test runs.
    Engine::Input::ClearTimeline();
    Engine::Input::Reset();
}

TEST_F(LogViewerTest, BasicLogBecomesTheShownLog)
{
    QNDebug other("Other", true);
    EXPECT_EQ(viewer->ShowLog(), nullptr);
    // The viewer picks this log by its name alone: it is a separate object from BasicLogObject.
    // The earlier "Other" was listed without being shown, and an explicit selection afterwards
    // overrides the automatic one.
    QNDebug basicNamed(QNDebug::BasicLogName, true);
    EXPECT_EQ(viewer->ShowLog(), &basicNamed);
    viewer->SelectLog(&other);
    EXPECT_EQ(viewer->ShowLog(), &other);
}

TEST_F(LogViewerTest, ResetEmptiesEveryLogButKeepsListAndSelection)
{
    QNDebug a("A", true);
    QNDebug b("B", true);
    a.AddLog("x");
    a.AddKey("k", "v");
    b.AddLogError("y");
    viewer->SelectLog(&b);
    viewer->ResetLogs();
    EXPECT_TRUE(a.Logs().empty());
    EXPECT_TRUE(a.KeyLogs().empty());
    EXPECT_TRUE(b.Logs().empty());
    // The list holds pointers in order of construction, and the reset leaves both them and the
    // selection alone.
    EXPECT_EQ(viewer->DebugList(), (std::vector<QNDebug*>{&a, &b}));
    EXPECT_EQ(viewer->ShowLog(), &b);
}

TEST_F(LogViewerTest, ASecondViewerDoesNotReplaceTheFirst)
{
    EXPECT_EQ(LogViewer::CreateInstance(), viewer);
    // Adding the component directly bypasses CreateInstance, which would only have returned the
    // existing viewer.
    auto* go = Engine::GameObject::Create("Another");
    go->AddComponent<LogViewer>();
    EXPECT_EQ(LogViewer::Instance(), viewer);
}

} // namespace
