#pragma once
// Touches and mouse state of the current frame.
//
// Touches come from the device (SDL touch events, and the left mouse button
// acting as one finger; see SdlInput.h) or, when a scripted timeline is in
// use, only from the timeline. Touch positions (and a timeline's) are in the
// game area's pixels (see GameArea); a touch on a bar beside a letterboxed
// area lies outside it. The mouse state (for developer overlays) always
// follows the real mouse. Everything is updated once per frame, before Update.
//
// Developer overlays take touches away from the game: a touch that begins
// where an overlay's claim says it lies over it, or one an overlay claims on
// its way (a gesture it recognised), is left out of Touches(); one claimed
// on its way is reported there as Canceled once first. AllTouches() keeps
// every touch (the overlays' own input).
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/InputTimeline.h"
#include "engine/input/Touch.h"

namespace Engine
{

namespace InputDetail
{
class TouchTracker;
}

struct Input
{
    static int TouchCount();
    // Throws std::out_of_range for an index outside 0..TouchCount()−1.
    static const Touch& GetTouch(int index);
    static const std::vector<Touch>& Touches();
    // Every touch, also those an overlay took.
    static const std::vector<Touch>& AllTouches();
    // Where a touch (down, or ended this frame) was at `time` (Time::Now's
    // clock): its latest event at or before then; none for an unknown touch.
    static std::optional<glm::vec2> TouchPositionAt(int fingerId, double time);

    // Whether a touch beginning at a point (pixels, origin bottom left) lies
    // over a developer overlay; nullptr: none. Set by the developer GUI.
    using OverlayClaim = std::function<bool(glm::vec2)>;
    static void SetOverlayClaim(OverlayClaim claim);
    // An overlay takes a finger that is down (its gesture): from the next
    // frame on the game sees it cancelled, then no more.
    static void ClaimTouch(int fingerId);
    // The fingers the overlays hold now.
    static bool IsClaimed(int fingerId);

    // Mouse, window pixels from the bottom left; buttons 0 left, 1 right, 2 middle.
    static glm::vec2 MousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button); // went down this frame
    static bool GetMouseButtonUp(int button);   // went up this frame
    static glm::vec2 MouseScrollDelta();

    // Scripted touches instead of the device's, from the next frame on.
    static void UseTimeline(InputTimeline timeline);
    // Loads a timeline file (--input FILE); false with `error` naming the file and line.
    static bool LoadTimeline(const std::string& path, std::string& error);
    static void ClearTimeline();
    static bool HasTimeline();

    // Records the touches of every frame from the next one on (--record
    // FILE); the timeline plays back the same touches with UseTimeline.
    static void StartRecording();
    // The touches recorded so far; recording stops.
    static InputTimeline StopRecording();
    static bool IsRecording();

    // Adds --input FILE and --record FILE to App::Run (see App::RegisterFlags).
    // Engine::Platform::Register() calls it; safe to call again.
    static void RegisterFlags();

    // Screen size in pixels for device events that name no window (0 × 0 until set).
    static void SetScreenSize(glm::ivec2 pixels);
    static glm::ivec2 ScreenSize();

    // Starts a frame: called by the BeforeUpdate frame hook, which the input
    // system adds on first use.
    static void BeginFrame(std::int64_t frame);
    // Drops all touches, pending events, mouse state, the timeline and any recording.
    static void Reset();

    static InputDetail::TouchTracker& Tracker();
};

} // namespace Engine
