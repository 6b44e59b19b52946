#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <SDL2/SDL_events.h>

#include "engine/core/GameArea.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

namespace Engine
{
namespace
{

// Notes the touches every frame, as game code in Update would see them.
struct TouchProbe : Component
{
    // Keyed by frame number. A frame without touches still gets an empty list, so a missing key
    // means that Update did not run in that frame.
    std::map<std::int64_t, std::vector<Touch>> Seen;

    // The first touch's phase in a frame, "none" without touches.
    std::string PhaseAt(std::int64_t frame) const
    {
        // Throws for a frame the probe never saw, so a test that steps too few frames fails
        // instead of reading "none".
        const auto& touches = Seen.at(frame);
        return touches.empty() ? "none" : ToString(touches.at(0).Phase);
    }
    // Every frame of `expected` shows its phase.
    void ExpectPhases(const std::map<std::int64_t, std::string>& expected) const
    {
        for (const auto& [frame, phase] : expected)
            EXPECT_EQ(PhaseAt(frame), phase) << "frame " << frame;
    }

protected:
    // The assignment copies the list, so later frames cannot change what was noted.
    void Update() override { Seen[Time::FrameCount()] = Input::Touches(); }
};

class ScriptedInputTest : public ::testing::Test
{
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    // A fixture member, so it is built before SetUp and destroyed after TearDown; both resets
    // happen while it exists.
    Testing::FrameRunner runner;
};

TEST_F(ScriptedInputTest, TimelineGivesBeganMovedEndedInTheirFrames)
{
    std::string error;
    ASSERT_TRUE(Input::LoadTimeline(std::string(QUORL_TEST_DATA_DIR) + "/input/drag.json", error)) << error;
    auto* probe = GameObject::Create("Probe")->AddComponent<TouchProbe>();
    runner.Step(10);
    // Between entries a timeline holds its last touches: frames 6 and 7 have no entry, so the
    // finger stays down as Stationary. The empty entry for frame 8 lifts it, and it is listed as
    // Ended for that one frame. Frames 1 and 10 are not checked.
    probe->ExpectPhases({
        {2, "none"},
        {3, "Began"},
        {4, "Stationary"},
        {5, "Moved"},
        {6, "Stationary"},
        {7, "Stationary"},
        {8, "Ended"},
        {9, "none"},
    });
    EXPECT_EQ(probe->Seen.at(5).at(0).Position, glm::vec2(270.f, 500.f));
    // The delta is taken from the previous frame: the finger was at 270,700 and is now at 270,500.
    EXPECT_EQ(probe->Seen.at(5).at(0).DeltaPosition, glm::vec2(0.f, -200.f));
    EXPECT_EQ(probe->Seen.at(8).at(0).FingerId, 0);
}

// Builds a left button event in window coordinates, where y grows downwards. Zero initialisation
// leaves the mouse id at 0, so the event counts as a real mouse and not as SDL's copy of a touch.
SDL_Event MouseButton(bool down, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, bool leftHeld)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    // The mask tells the receiver whether this motion is a drag or just the pointer moving.
    e.motion.state = leftHeld ? SDL_BUTTON_LMASK : 0;
    return e;
}

TEST_F(ScriptedInputTest, TheLeftMouseButtonActsAsOneFinger)
{
    // The height is needed to turn window y into y from the bottom: 800 - 700 = 100 for the press
    // and 800 - 650 = 150 for the drag.
    Input::SetScreenSize({450, 800});
    HandleSdlEvent(MouseButton(true, 100, 700)); // window y down → 100 from the bottom
    runner.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).Position, glm::vec2(100.f, 100.f));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));

    HandleSdlEvent(MouseMotion(120, 650, true));
    runner.Step();
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).Position, glm::vec2(120.f, 150.f));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Down is reported only in the frame of the press, while the plain query above stays true as
    // long as the button is held.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));

    HandleSdlEvent(MouseButton(false, 120, 650));
    runner.Step();
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The Ended touch is listed for one frame, so one more step is needed before the list is
    // empty.
    runner.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);

    // Moving without the button only moves the mouse.
    HandleSdlEvent(MouseMotion(10, 790, false));
    runner.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10.f, 10.f));
}

// The area a portrait game takes in windows of each shape: the whole window
// up to 9:16, a centred 9:16 column in anything wider.
TEST(GameArea, APortraitGameIsLetterboxedOnlyInWiderWindows)
{
    struct Case
    {
        glm::ivec2 window;
        float widest;
        glm::ivec4 area;
    };
    const Case cases[] = {
        {{540, 960}, 9.f / 16.f, {0, 0, 540, 960}},
        {{360, 640}, 9.f / 16.f, {0, 0, 360, 640}},
        {{1080, 1920}, 9.f / 16.f, {0, 0, 1080, 1920}},
        {{540, 1170}, 9.f / 16.f, {0, 0, 540, 1170}},
        {{800, 600}, 9.f / 16.f, {231, 0, 338, 600}},
        {{1920, 1080}, 9.f / 16.f, {656, 0, 608, 1080}},
        {{541, 960}, 9.f / 16.f, {0, 0, 540, 960}},
        {{800, 600}, 0.f, {0, 0, 800, 600}},
        {{0, 0}, 9.f / 16.f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameArea::Fit(c.window, c.widest), c.area) << c.window.x << "x" << c.window.y;
}

// A click in a letterboxed window reaches the game at the same place in its
// area as in a window of the area's own size; a click on a bar lies outside.
TEST_F(ScriptedInputTest, TheMouseIsMappedIntoTheLetterboxedArea)
{
    Input::SetScreenSize({800, 600});
    GameArea::SetTarget({800, 600});
    GameArea::SetWidestAspect(9.f / 16.f);
    HandleSdlEvent(MouseButton(true, 231 + 100, 500));
    runner.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).Position, glm::vec2(100.f, 100.f));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(331.f, 100.f)) << "the mouse itself stays in window pixels";
    HandleSdlEvent(MouseButton(false, 231 + 100, 500));
    runner.Step(2);
    HandleSdlEvent(MouseButton(true, 20, 300));
    runner.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_LT(Input::GetTouch(0).Position.x, 0.f) << "a click on the left bar";
    GameArea::SetWidestAspect(0.f);
    GameArea::SetTarget({540, 960});
}

TEST_F(ScriptedInputTest, DeviceTouchesAreInPixelsAndSynthesizedMouseIsSkipped)
{
    Input::SetScreenSize({400, 800});
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    down.tfinger.fingerId = 42;
    // SDL gives finger positions as fractions of the window. With 400 by 800 pixels, x is 0.25 *
    // 400 = 100 and y, flipped, is (1 - 0.25) * 800 = 600.
    down.tfinger.x = 0.25f;
    down.tfinger.y = 0.25f;
    HandleSdlEvent(down);
    SDL_Event fake = MouseButton(true, 100, 200);
    fake.button.which = SDL_TOUCH_MOUSEID; // SDL's mouse copy of the same touch
    // If this copy were taken too, one physical touch would be counted twice and the count below
    // would be 2.
    HandleSdlEvent(fake);
    runner.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).Position, glm::vec2(100.f, 600.f));

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No finger-up event is sent here, so the loss of focus by itself must end the touch, and as
    // Canceled rather than Ended.
    HandleSdlEvent(focus);
    runner.Step();
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Canceled);
}

// A timed timeline plays the same gesture at any frame rate: each entry in
// the first frame at or after its time, its touches carrying that time, and
// the finger's path between frames kept.
TEST_F(ScriptedInputTest, ATimedTimelineGivesTheSameTouchTimesAtAnyFrameRate)
{
    for (const float frameTime : {1.f / 24.f, 1.f / 60.f, 1.f / 144.f})
    {
        Input::Reset();
        Testing::FrameRunner rate(frameTime);
        InputTimeline timeline;
        const auto entry = [](double time, std::vector<TimelineTouch> touches) {
            return TimelineFrame{0, std::move(touches), time};
        };
        timeline.Frames = {entry(0.1, {{0, {200.f, 600.f}}}), entry(0.13, {{0, {200.f, 560.f}}}),
                           entry(0.16, {{0, {200.f, 520.f}}}), entry(0.2, {})};
        Input::UseTimeline(timeline);
        std::optional<Touch> lifted;
        std::optional<glm::vec2> before;
        while (!lifted && Time::Now() < 1.0)
        {
            rate.Step(1);
            for (const Touch& t : Input::Touches())
                if (t.Phase == TouchPhase::Ended)
                {
                    lifted = t;
                    before = Input::TouchPositionAt(t.FingerId, 0.2 - 1.0 / 60.0);
                }
        }
        ASSERT_TRUE(lifted) << frameTime;
        EXPECT_EQ(lifted->Time, 0.2) << frameTime;
        EXPECT_EQ(lifted->Position, glm::vec2(200.f, 520.f)) << frameTime;
        EXPECT_EQ(before, glm::vec2(200.f, 520.f)) << frameTime;
        EXPECT_EQ(Input::TouchPositionAt(lifted->FingerId, 0.15), glm::vec2(200.f, 560.f)) << frameTime;
    }
}

TEST_F(ScriptedInputTest, ATimelineReplacesDeviceTouches)
{
    InputTimeline timeline;
    timeline.Frames.push_back({2, {{.FingerId = 3, .Position = {5.f, 6.f}}}});
    Input::UseTimeline(timeline);
    HandleSdlEvent(MouseButton(true, 1, 1)); // ignored for touches, kept for the mouse
    // The second step reaches the timeline's entry for frame 2. The mouse went down in the first
    // and was never released, so it still reads as held.
    runner.Step(2);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).FingerId, 3);
    EXPECT_TRUE(Input::GetMouseButton(0));
}

} // namespace
} // namespace Engine

namespace Engine
{
namespace
{

// A developer overlay over the left 100 pixels: touches that begin there are
// its own, and one it claims on its way reaches the game as cancelled once.
TEST_F(ScriptedInputTest, OverlaysTakeTheirTouchesFromTheGame)
{
    auto at = [](std::int64_t frame, std::vector<TimelineTouch> touches) {
        return TimelineFrame{frame, std::move(touches)};
    };
    InputTimeline timeline;
    timeline.Frames = {
        at(2, {{0, {50.f, 300.f}}}),  // on the overlay
        at(3, {{0, {300.f, 300.f}}}), // dragged off it: still the overlay's
        at(4, {}),
        at(6, {{0, {300.f, 500.f}}}), // on the game
        at(7, {{0, {300.f, 400.f}}}),
        at(10, {}),
    };
    Input::UseTimeline(timeline);
    // The claim is decided where a touch begins. Finger 0 starts at x = 50 and stays with the
    // overlay in frame 3, although x = 300 would not match on its own.
    Input::SetOverlayClaim([](glm::vec2 p) { return p.x < 100.f; });
    auto* probe = GameObject::Create("Probe")->AddComponent<TouchProbe>();
    std::map<std::int64_t, std::size_t> all;
    for (int i = 0; i < 11; ++i)
    {
        runner.Step(1);
        all[Time::FrameCount()] = Input::AllTouches().size();
        // The claim is made after frame 7 has run, so the game has already seen Moved there and
        // gets Canceled in frame 8. Stepping one frame at a time is what makes this possible.
        if (Time::FrameCount() == 7)
            Input::ClaimTouch(0); // the overlay recognised its gesture
    }
    Input::SetOverlayClaim(nullptr);
    probe->ExpectPhases({
        {2, "none"},
        {3, "none"},
        {4, "none"},
        {6, "Began"},
        {7, "Moved"},
        {8, "Canceled"},
        {9, "none"},
        {10, "none"},
    });
    EXPECT_EQ(all.at(2), 1u) << "the overlay still sees its touch";
    // The finger is down until frame 10, so the full list still has it in frame 9 while the game
    // sees nothing.
    EXPECT_EQ(all.at(9), 1u);
    EXPECT_FALSE(Input::IsClaimed(0)) << "a lifted finger is nobody's";
}

} // namespace
} // namespace Engine
