#include <gtest/gtest.h>

#include "engine/input/TouchTracker.h"

namespace Engine::InputDetail
{
namespace
{

TEST(TouchTrackerTest, PhasesFollowTheFingerFrameByFrame)
{
    TouchTracker t;
    t.FingerDown(77, {10.f, 20.f});
    t.NextFrame();
    ASSERT_EQ(t.Touches().size(), 1u);
    EXPECT_EQ(t.Touches()[0].Phase, TouchPhase::Began);
    EXPECT_EQ(t.Touches()[0].FingerId, 77);

    t.NextFrame();
    EXPECT_EQ(t.Touches()[0].Phase, TouchPhase::Stationary);

    t.FingerMove(77, {10.f, 15.f});
    // Moves within one frame are merged. The delta runs from the last frame's position to the
    // final one, (12 - 10, 10 - 20) = (2, -10), and not from the move before.
    t.FingerMove(77, {12.f, 10.f});
    t.NextFrame();
    EXPECT_EQ(t.Touches()[0].Phase, TouchPhase::Moved);
    EXPECT_EQ(t.Touches()[0].Position, glm::vec2(12.f, 10.f));
    EXPECT_EQ(t.Touches()[0].DeltaPosition, glm::vec2(2.f, -10.f));

    t.FingerMove(77, {12.f, 10.f}); // same place: not a move
    t.NextFrame();
    EXPECT_EQ(t.Touches()[0].Phase, TouchPhase::Stationary);

    t.FingerUp(77, {12.f, 10.f});
    t.NextFrame();
    ASSERT_EQ(t.Touches().size(), 1u);
    EXPECT_EQ(t.Touches()[0].Phase, TouchPhase::Ended);
    t.NextFrame();
    EXPECT_TRUE(t.Touches().empty());
}

TEST(TouchTrackerTest, ATapWithinOneFrameBeginsThenEndsNextFrame)
{
    TouchTracker t;
    t.FingerDown(1, {5.f, 5.f});
    // Both events fall into one frame, but a frame can show only one phase. The end is held back a
    // frame, so game code that waits for Began does not miss the tap.
    t.FingerUp(1, {6.f, 5.f});
    t.NextFrame();
    ASSERT_EQ(t.Touches().size(), 1u);
    EXPECT_EQ(t.Touches()[0].Phase, TouchPhase::Began);
    t.NextFrame();
    ASSERT_EQ(t.Touches().size(), 1u);
    EXPECT_EQ(t.Touches()[0].Phase, TouchPhase::Ended);
    t.NextFrame();
    EXPECT_TRUE(t.Touches().empty());
}

TEST(TouchTrackerTest, IdsStayDistinctAndCancelEndsEverything)
{
    TouchTracker t;
    const std::int64_t bigA = 1'000'000'001, bigB = 1'000'000'002; // device finger ids
    t.FingerDown(bigA, {1.f, 1.f});
    t.FingerDown(bigB, {2.f, 2.f});
    t.NextFrame();
    ASSERT_EQ(t.Touches().size(), 2u);
    // A small id such as 77 above is passed on as it is, while these large ones are replaced by
    // the lowest free numbers, 0 and 1.
    EXPECT_EQ(t.Touches()[0].FingerId, 0);
    EXPECT_EQ(t.Touches()[1].FingerId, 1);
    // Lift and put down again within one frame: the new touch waits a frame.
    t.FingerUp(bigA, {1.f, 1.f});
    t.FingerDown(bigA, {3.f, 3.f});
    t.NextFrame();
    EXPECT_EQ(t.Touches()[0].Phase, TouchPhase::Ended);
    t.NextFrame();
    ASSERT_EQ(t.Touches().size(), 2u);
    // The ended touch has left the list, so the second finger moves up to index 0 and the new
    // touch comes after it. List order and finger ids need not agree.
    EXPECT_EQ(t.Touches()[1].Phase, TouchPhase::Began);
    EXPECT_EQ(t.Touches()[1].FingerId, 0); // the lowest free id again

    t.MouseButton(0, true, {4.f, 4.f});
    // Releases held mouse buttons as well as fingers, which is why Held[0] is false below without
    // a button-up event.
    t.CancelAll();
    t.NextFrame();
    for (const Touch& touch : t.Touches())
        EXPECT_EQ(touch.Phase, TouchPhase::Canceled);
    EXPECT_FALSE(t.Mouse().Held[0]);
    t.NextFrame();
    EXPECT_TRUE(t.Touches().empty());
}

TEST(TouchTrackerTest, MouseButtonsAreDownHeldAndUpPerFrame)
{
    TouchTracker t;
    t.MouseButton(0, true, {30.f, 40.f});
    t.NextFrame();
    EXPECT_TRUE(t.Mouse().Pressed[0]);
    EXPECT_TRUE(t.Mouse().Held[0]);
    EXPECT_EQ(t.Mouse().Position, glm::vec2(30.f, 40.f));
    // A scroll amount counts for one frame only: it reads 2 after the next step and 0 after the
    // one that follows.
    t.MouseScroll({0.f, 2.f});
    t.NextFrame();
    EXPECT_FALSE(t.Mouse().Pressed[0]);
    EXPECT_TRUE(t.Mouse().Held[0]);
    EXPECT_EQ(t.Mouse().ScrollDelta, glm::vec2(0.f, 2.f));
    t.MouseButton(0, false, {31.f, 40.f});
    t.NextFrame();
    EXPECT_TRUE(t.Mouse().Released[0]);
    EXPECT_FALSE(t.Mouse().Held[0]);
    EXPECT_EQ(t.Mouse().ScrollDelta, glm::vec2(0.f));
    t.MouseButton(7, true, {0.f, 0.f}); // unknown button: ignored
}

} // namespace
} // namespace Engine::InputDetail

namespace Engine::InputDetail
{
namespace
{

// Several events between two frames keep their own times, so the path of a
// finger is known between frames (what a slow frame rate would otherwise lose).
TEST(TouchTrackerTest, TimedEventsKeepTheirTimesAndThePathBetweenFrames)
{
    TouchTracker t;
    t.NextFrame(0.10);
    t.FingerDown(1, {100.f, 500.f}, 0.12);
    t.FingerMove(1, {100.f, 450.f}, 0.14);
    t.FingerMove(1, {100.f, 400.f}, 0.16);
    t.NextFrame(0.2);
    ASSERT_EQ(t.Touches().size(), 1u);
    EXPECT_EQ(t.Touches()[0].Time, 0.16);
    t.FingerUp(1, {100.f, 390.f}, 0.215);
    t.FingerMove(2, {0.f, 0.f}, 0.3); // an unknown finger changes nothing
    t.NextFrame(0.25);
    ASSERT_EQ(t.Touches()[0].Phase, TouchPhase::Ended);
    EXPECT_EQ(t.Touches()[0].Time, 0.215);

    struct Case
    {
        double time;
        glm::vec2 at;
    } cases[] = {{0.0, {100.f, 500.f}},  {0.12, {100.f, 500.f}}, {0.139, {100.f, 500.f}},
                 {0.14, {100.f, 450.f}}, {0.2, {100.f, 400.f}},  {0.3, {100.f, 390.f}}};
    for (const Case& c : cases)
        EXPECT_EQ(t.PositionAt(t.Touches()[0].FingerId, c.time), c.at) << c.time;
    EXPECT_FALSE(t.PositionAt(7, 0.2).has_value());

    // Events without a time, or stamped outside the frame, take the frame's time or its bounds.
    t.NextFrame(0.3);
    t.FingerDown(3, {1.f, 1.f});
    t.FingerMove(3, {2.f, 2.f}, 0.1); // before the previous frame
    t.NextFrame(0.35);
    EXPECT_EQ(t.Touches()[0].Time, 0.35);
    t.FingerMove(3, {3.f, 3.f}, 9.0); // after this frame
    t.NextFrame(0.4);
    EXPECT_EQ(t.Touches()[0].Time, 0.4);
}

} // namespace
} // namespace Engine::InputDetail
