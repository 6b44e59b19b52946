/*
 * Turns finger events into the touches the game sees in a frame. Events gather in the
 * TouchTracker, and Apply adds those of a scripted timeline. Once per frame BeginFrame applies the
 * timeline entries that are due, moves the tracker on, and lets SortOutClaimed fill GameTouches
 * with what the overlays have not taken; the order matters, as each step reads the result of the
 * one before. All of it lives in one State behind Get, whose first call also adds the frame hook.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/FrameHooks.h"
#include "engine/core/Time.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/TouchTracker.h"

namespace Engine
{
namespace
{

struct State
{
    InputDetail::TouchTracker Tracker;
    std::optional<InputTimeline> Timeline;
    // Index of the first timeline entry not yet applied.
    std::size_t NextEntry = 0;
    // Fingers the timeline has down, with their last position.
    std::vector<TimelineTouch> TimelineDown;
    glm::ivec2 ScreenSize{0, 0};
    std::optional<InputRecorder> Recorder;
    // The game's view of this frame's touches (see Input.h).
    std::vector<Touch> GameTouches;
    Input::OverlayClaim Claim;
    std::set<int> Claimed;
    std::set<int> CancelNext; // claimed on their way: Canceled once more for the game
};

// This frame's touches without the ones the overlays hold.
void SortOutClaimed(State& s)
{
    s.GameTouches.clear();
    for (const Touch& t : s.Tracker.Touches())
    {
        // The claim is asked only as a touch begins, so a finger that slides onto an overlay later
        // stays the game's.
        if (t.Phase == TouchPhase::Began && s.Claim && s.Claim(t.Position))
            s.Claimed.insert(t.FingerId);
        const bool ends = t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled;
        // If finger 3 is claimed on its way, the next frame passes it on once as Canceled, even if
        // it was lifted in that frame, and later frames leave it out.
        if (!s.Claimed.contains(t.FingerId))
            s.GameTouches.push_back(t);
        else if (s.CancelNext.erase(t.FingerId) > 0)
        {
            Touch cancelled = t;
            cancelled.Phase = TouchPhase::Canceled;
            s.GameTouches.push_back(cancelled);
        }
        // Released after the touch was sorted, so its last frame is still hidden from the game
        // while a later touch with the same id starts unclaimed.
        if (ends)
        {
            s.Claimed.erase(t.FingerId);
            s.CancelNext.erase(t.FingerId);
        }
    }
}

State& Get()
{
    static State state;
    // A static initialiser runs once, so the hook is added a single time however often Get is
    // called; the comma expression only supplies the bool.
    static const bool hooked =
        (FrameHooks::Add(
             FramePhase::BeforeUpdate, [] { Input::BeginFrame(Time::FrameCount()); }, -100),
         true);
    (void)hooked;
    return state;
}

// Turns one timeline entry into finger events: listed fingers go down or
// move, fingers no longer listed are lifted.
void Apply(State& s, const TimelineFrame& entry)
{
    const double at = entry.Time.value_or(InputDetail::TouchTracker::AtFrame);
    // With fingers 1 and 2 down and an entry listing 2 and 3, finger 1 is lifted where it last
    // was, 2 moves, 3 goes down, and TimelineDown becomes 2 and 3.
    for (const TimelineTouch& down : s.TimelineDown)
    {
        const bool listed = std::any_of(entry.Touches.begin(), entry.Touches.end(),
                                        [&](const TimelineTouch& t) { return t.FingerId == down.FingerId; });
        if (!listed)
            s.Tracker.FingerUp(down.FingerId, down.Position, at);
    }
    // Ended and cancelled fingers are kept out, or the next entry would lift them a second time.
    std::vector<TimelineTouch> stillDown;
    for (const TimelineTouch& t : entry.Touches)
    {
        const bool wasDown = std::any_of(s.TimelineDown.begin(), s.TimelineDown.end(),
                                         [&](const TimelineTouch& d) { return d.FingerId == t.FingerId; });
        if (t.Canceled)
        {
            if (wasDown)
                s.Tracker.FingerCancel(t.FingerId, at);
            continue;
        }
        if (t.Ended)
        {
            if (!wasDown) // a tap: down now, ended in the next frame
                s.Tracker.FingerDown(t.FingerId, t.Position, at);
            s.Tracker.FingerUp(t.FingerId, t.Position, at);
            continue;
        }
        if (wasDown)
            s.Tracker.FingerMove(t.FingerId, t.Position, at);
        else
            s.Tracker.FingerDown(t.FingerId, t.Position, at);
        stillDown.push_back(t);
    }
    s.TimelineDown = std::move(stillDown);
}

} // namespace

InputDetail::TouchTracker& Input::Tracker()
{
    return Get().Tracker;
}

int Input::TouchCount()
{
    return static_cast<int>(Get().GameTouches.size());
}

const Touch& Input::GetTouch(int index)
{
    const auto& touches = Get().GameTouches;
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size())
        throw std::out_of_range(
            fmt::format("Input::GetTouch({}): there are {} touches this frame", index, touches.size()));
    // The reference points into GameTouches, which BeginFrame rebuilds: copy the touch to keep it
    // longer than the frame.
    return touches[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::Touches()
{
    return Get().GameTouches;
}

const std::vector<Touch>& Input::AllTouches()
{
    return Get().Tracker.Touches();
}

std::optional<glm::vec2> Input::TouchPositionAt(int fingerId, double time)
{
    return Get().Tracker.PositionAt(fingerId, time);
}

void Input::SetOverlayClaim(OverlayClaim claim)
{
    Get().Claim = std::move(claim);
}

void Input::ClaimTouch(int fingerId)
{
    State& s = Get();
    const auto& touches = s.Tracker.Touches();
    // A finger that has already ended is refused: its claim would outlast the touch and hide a
    // later one with the same id.
    const bool down = std::any_of(touches.begin(), touches.end(),
                                  [&](const Touch& t) {
                                      return t.FingerId == fingerId && t.Phase != TouchPhase::Ended &&
                                             t.Phase != TouchPhase::Canceled;
                                  });
    // A finger claimed earlier gets no second cancel, and one claimed as it began gets none at
    // all, since the game did not see it.
    if (down && s.Claimed.insert(fingerId).second)
        s.CancelNext.insert(fingerId);
}

bool Input::IsClaimed(int fingerId)
{
    return Get().Claimed.contains(fingerId);
}

glm::vec2 Input::MousePosition()
{
    return Get().Tracker.Mouse().Position;
}

namespace
{
bool Button(const std::array<bool, 3>& buttons, int button)
{
    // A button outside 0 to 2 reads as not pressed.
    return button >= 0 && button < 3 && buttons[static_cast<std::size_t>(button)];
}
} // namespace

bool Input::GetMouseButton(int button)
{
    return Button(Get().Tracker.Mouse().Held, button);
}
bool Input::GetMouseButtonDown(int button)
{
    return Button(Get().Tracker.Mouse().Pressed, button);
}
bool Input::GetMouseButtonUp(int button)
{
    return Button(Get().Tracker.Mouse().Released, button);
}
glm::vec2 Input::MouseScrollDelta()
{
    return Get().Tracker.Mouse().ScrollDelta;
}

void Input::UseTimeline(InputTimeline timeline)
{
    State& s = Get();
    s.Tracker.CancelAll(); // device touches in progress end
    s.Timeline = std::move(timeline);
    s.NextEntry = 0;
    // Otherwise the first entry of the new timeline would lift fingers left from the old one.
    s.TimelineDown.clear();
}

bool Input::LoadTimeline(const std::string& path, std::string& error)
{
    auto timeline = LoadInputTimeline(path, error);
    // On failure the timeline in use, if there is one, keeps playing.
    if (!timeline)
        return false;
    UseTimeline(std::move(*timeline));
    return true;
}

void Input::ClearTimeline()
{
    State& s = Get();
    for (const TimelineTouch& t : s.TimelineDown)
        s.Tracker.FingerCancel(t.FingerId);
    // NextEntry may keep its old value: it is read only while a timeline is set, and UseTimeline
    // starts it at 0.
    s.Timeline.reset();
    s.TimelineDown.clear();
}

bool Input::HasTimeline()
{
    return Get().Timeline.has_value();
}

void Input::StartRecording()
{
    // Starting again while recording drops what was captured so far.
    Get().Recorder.emplace();
}

InputTimeline Input::StopRecording()
{
    State& s = Get();
    // Taken before the reset destroys the recorder; without a recording the result is an empty
    // timeline.
    InputTimeline recorded = s.Recorder ? s.Recorder->Timeline() : InputTimeline{};
    s.Recorder.reset();
    return recorded;
}

bool Input::IsRecording()
{
    return Get().Recorder.has_value();
}

void Input::SetScreenSize(glm::ivec2 pixels)
{
    Get().ScreenSize = pixels;
}
glm::ivec2 Input::ScreenSize()
{
    return Get().ScreenSize;
}

void Input::BeginFrame(std::int64_t frame)
{
    State& s = Get();
    const double now = Time::Now();
    // A tiny tolerance: an entry timed at a frame's time belongs to that frame.
    const auto due = [&](const TimelineFrame& entry)
    { return entry.Time ? *entry.Time <= now + 1e-9 : entry.Frame <= frame; };
    // Catches up on every entry that fell due since the last frame: entries at 0.10, 0.11 and 0.12
    // s all apply in a frame at 0.125 s. The loop stops at the first one not due, so entries must
    // be in order.
    if (s.Timeline)
        while (s.NextEntry < s.Timeline->Frames.size() && due(s.Timeline->Frames[s.NextEntry]))
            Apply(s, s.Timeline->Frames[s.NextEntry++]);
    s.Tracker.NextFrame(now);
    SortOutClaimed(s);
    // Records the tracker's touches, not GameTouches, so a replay also drives the overlays.
    if (s.Recorder)
        s.Recorder->Capture(frame, s.Tracker.Touches());
}

void Input::Reset()
{
    State& s = Get();
    // The overlay claim, the screen size and the frame hook outlive a reset.
    s.Tracker.Clear();
    s.GameTouches.clear();
    s.Claimed.clear();
    s.CancelNext.clear();
    s.Timeline.reset();
    s.NextEntry = 0;
    s.TimelineDown.clear();
    s.Recorder.reset();
}

} // namespace Engine
