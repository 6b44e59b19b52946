/*
 * Translates SDL events into calls on the shared touch tracker. Finger and left button events go
 * through the same steps: find the window's size, turn the position into pixels with y up, map it
 * through GameArea, and place the timestamp on the frame clock. While a timeline is loaded, device
 * touches are dropped, but mouse position, buttons and wheel still reach the tracker. The clock
 * pair used for timestamps is refreshed by a frame hook that is added on first use.
 */
#include "engine/input/SdlInput.h"

#include <limits>

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_timer.h>
#include <SDL2/SDL_touch.h>
#include <SDL2/SDL_video.h>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameArea.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/TouchTracker.h"

namespace Engine
{
namespace
{

// The finger the left mouse button plays.
constexpr std::int64_t MouseFinger = std::numeric_limits<std::int64_t>::min() + 1;

struct Surface
{
    glm::vec2 Points; // window size in SDL's event units
    glm::vec2 Pixels; // drawable size
};

// Sizes are asked for on each event, so a resize needs no handling here.
Surface SurfaceOf(std::uint32_t windowId)
{
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
    {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        // If no drawable size comes back, the window size stands in for it and the scale becomes
        // 1.
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        if (w > 0 && h > 0)
            return {{static_cast<float>(w), static_cast<float>(h)},
                    {static_cast<float>(pw > 0 ? pw : w), static_cast<float>(ph > 0 ? ph : h)}};
    }
    // Without a usable window both sizes are equal, so positions pass through unscaled.
    const glm::vec2 size(Input::ScreenSize());
    return {size, size};
}

// Window coordinates (top left, y down) to pixels (bottom left, y up).
glm::vec2 FromWindow(const Surface& s, float x, float y)
{
    const glm::vec2 scale = s.Points.x > 0.f && s.Points.y > 0.f ? s.Pixels / s.Points : glm::vec2(1.f);
    // In a window of 400 x 800 points with 800 x 1600 pixels, the point (100, 200) becomes (200,
    // 1200). The flip happens in points, before scaling.
    return {x * scale.x, (s.Points.y - y) * scale.y};
}

// SDL's clock (milliseconds) against the frame clock at the start of the
// last frame, so that each event gets the moment it happened on the frame
// clock (Time::Now), not the frame that reads it.
struct EventClock
{
    double FrameTime = 0.0;
    std::uint32_t FrameTicks = 0;
};

EventClock& Clock()
{
    static EventClock clock;
    // The static initialiser makes the hook get added once, on the first call. Until it has run,
    // both fields are 0 and an event's time is simply its ticks in seconds.
    static const bool hooked = (FrameHooks::Add(
                                    FramePhase::BeforeUpdate,
                                    []
                                    {
                                        // The two clocks are read together because TimeOf relies
                                        // on them meaning the same moment.
                                        Clock().FrameTime = Time::Now();
                                        Clock().FrameTicks = SDL_GetTicks();
                                    },
                                    -200),
                                true);
    (void)hooked;
    return clock;
}

double TimeOf(std::uint32_t timestamp)
{
    const EventClock& c = Clock();
    // Signed: an event stamped before the frame's start maps before it (the
    // tracker keeps it no earlier than the touch's previous event).
    const auto since = static_cast<std::int32_t>(timestamp - c.FrameTicks);
    // A timestamp of 1000 against frame ticks of 1016 wraps to a huge unsigned number, which reads
    // as -16 when signed: 0.016 seconds before the frame. The same arithmetic holds when SDL's
    // counter wraps.
    return c.FrameTime + static_cast<double>(since) / 1000.0;
}

// The tracker's order is left, right, middle, unlike SDL's. Other buttons give -1, for which the
// tracker only updates the mouse position.
int ButtonIndex(std::uint8_t button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

void HandleSdlEvent(const SDL_Event& e)
{
    auto& tracker = Input::Tracker();
    const bool scripted = Input::HasTimeline();
    switch (e.type)
    {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        if (scripted)
            return;
        const Surface s = SurfaceOf(e.tfinger.windowID);
        // SDL gives finger positions as fractions of the window with y down: y 0.25 on 1600 pixels
        // becomes 1200.
        const glm::vec2 p =
            GameArea::FromTarget({e.tfinger.x * s.Pixels.x, (1.f - e.tfinger.y) * s.Pixels.y});
        const double time = TimeOf(e.tfinger.timestamp);
        if (e.type == SDL_FINGERDOWN)
            tracker.FingerDown(e.tfinger.fingerId, p, time);
        else if (e.type == SDL_FINGERMOTION)
            tracker.FingerMove(e.tfinger.fingerId, p, time);
        else
            tracker.FingerUp(e.tfinger.fingerId, p, time);
        return;
    }
    case SDL_MOUSEMOTION:
    {
        if (e.motion.which == SDL_TOUCH_MOUSEID)
            return;
        const glm::vec2 p = FromWindow(SurfaceOf(e.motion.windowID), static_cast<float>(e.motion.x),
                                       static_cast<float>(e.motion.y));
        // The mouse state gets the plain pixel position; only the finger played by the mouse is
        // mapped through GameArea.
        tracker.MouseMove(p);
        // Moving with the button up is hovering and makes no touch.
        if (!scripted && (e.motion.state & SDL_BUTTON_LMASK))
            tracker.FingerMove(MouseFinger, GameArea::FromTarget(p), TimeOf(e.motion.timestamp));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (e.button.which == SDL_TOUCH_MOUSEID)
            return;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const glm::vec2 p = FromWindow(SurfaceOf(e.button.windowID), static_cast<float>(e.button.x),
                                       static_cast<float>(e.button.y));
        const int button = ButtonIndex(e.button.button);
        // Comes before the scripted check, so button state is kept during a replay too.
        tracker.MouseButton(button, down, p);
        if (!scripted && button == 0)
        {
            if (down)
                tracker.FingerDown(MouseFinger, GameArea::FromTarget(p), TimeOf(e.button.timestamp));
            else
                tracker.FingerUp(MouseFinger, GameArea::FromTarget(p), TimeOf(e.button.timestamp));
        }
        return;
    }
    case SDL_MOUSEWHEEL:
        tracker.MouseScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
        return;
    case SDL_WINDOWEVENT:
        // Applies during a replay as well, since scripted is not tested here.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            tracker.CancelAll();
        return;
    default:
        return;
    }
}

} // namespace Engine
