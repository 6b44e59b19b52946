#include "engine/input/Input.h"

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
    std::size_t NextEntry = 0;
    // Fingers the timeline has down, with their last position.
    std::vector<TimelineTouch> TimelineDown;
    glm::ivec2 ScreenSize{0, 0};
    std::optional<InputRecorder> Recorder;
};

State& Get()
{
    static State state;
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
    for (const TimelineTouch& down : s.TimelineDown)
    {
        const bool listed = std::any_of(entry.Touches.begin(), entry.Touches.end(),
                                        [&](const TimelineTouch& t) { return t.FingerId == down.FingerId; });
        if (!listed)
            s.Tracker.FingerUp(down.FingerId, down.Position);
    }
    std::vector<TimelineTouch> stillDown;
    for (const TimelineTouch& t : entry.Touches)
    {
        const bool wasDown = std::any_of(s.TimelineDown.begin(), s.TimelineDown.end(),
                                         [&](const TimelineTouch& d) { return d.FingerId == t.FingerId; });
        if (t.Canceled)
        {
            if (wasDown)
                s.Tracker.FingerCancel(t.FingerId);
            continue;
        }
        if (t.Ended)
        {
            if (!wasDown) // a tap: down now, ended in the next frame
                s.Tracker.FingerDown(t.FingerId, t.Position);
            s.Tracker.FingerUp(t.FingerId, t.Position);
            continue;
        }
        if (wasDown)
            s.Tracker.FingerMove(t.FingerId, t.Position);
        else
            s.Tracker.FingerDown(t.FingerId, t.Position);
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
    return static_cast<int>(Get().Tracker.Touches().size());
}

const Touch& Input::GetTouch(int index)
{
    const auto& touches = Get().Tracker.Touches();
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size())
        throw std::out_of_range(
            fmt::format("Input::GetTouch({}): there are {} touches this frame", index, touches.size()));
    return touches[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::Touches()
{
    return Get().Tracker.Touches();
}

glm::vec2 Input::MousePosition()
{
    return Get().Tracker.Mouse().Position;
}

namespace
{
bool Button(const std::array<bool, 3>& buttons, int button)
{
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
    s.TimelineDown.clear();
}

bool Input::LoadTimeline(const std::string& path, std::string& error)
{
    auto timeline = LoadInputTimeline(path, error);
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
    s.Timeline.reset();
    s.TimelineDown.clear();
}

bool Input::HasTimeline()
{
    return Get().Timeline.has_value();
}

void Input::StartRecording()
{
    Get().Recorder.emplace();
}

InputTimeline Input::StopRecording()
{
    State& s = Get();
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
    if (s.Timeline)
        while (s.NextEntry < s.Timeline->Frames.size() && s.Timeline->Frames[s.NextEntry].Frame <= frame)
            Apply(s, s.Timeline->Frames[s.NextEntry++]);
    s.Tracker.NextFrame();
    if (s.Recorder)
        s.Recorder->Capture(frame, s.Tracker.Touches());
}

void Input::Reset()
{
    State& s = Get();
    s.Tracker.Clear();
    s.Timeline.reset();
    s.NextEntry = 0;
    s.TimelineDown.clear();
    s.Recorder.reset();
}

} // namespace Engine
