/*
 * Records changes in the fingers that are down into an InputTimeline and can write it out as JSON.
 * Start registers a frame hook that runs Note, which adds an entry when the fingers or their
 * positions differ from the last one; Stop removes the hook and saves the file if one was named.
 * All of this works on one static Recording, so there is a single session at a time.
 */
#include "quorl/play/input/TouchRecorder.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/json/OrderedJson.h"

#include "engine/core/FrameHooks.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace Quorl::Game::Input
{
namespace
{
struct Recording
{
    bool active = false;
    std::string file;
    Engine::InputTimeline timeline;
    Engine::FrameHooks::HookId hook = 0;
};

Recording& State()
{
    static Recording recording;
    return recording;
}

// The fingers down this frame (ended and cancelled touches are gone from the timeline's view).
std::vector<Engine::TimelineTouch> Down()
{
    std::vector<Engine::TimelineTouch> down;
    for (const Engine::Touch& t : Engine::Input::Touches())
        if (t.Phase != Engine::TouchPhase::Ended && t.Phase != Engine::TouchPhase::Canceled)
            down.push_back({t.FingerId, t.Position, false});
    return down;
}

bool Same(const std::vector<Engine::TimelineTouch>& a, const std::vector<Engine::TimelineTouch>& b)
{
    if (a.size() != b.size())
        return false;
    // Compared index by index, so the same fingers in another order count as a change.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].FingerId != b[i].FingerId || a[i].Position != b[i].Position)
            return false;
    return true;
}

void Note()
{
    auto& r = State();
    auto down = Down();
    const std::vector<Engine::TimelineTouch> none;
    // An empty timeline compares as no fingers down, so idle frames before the first touch add
    // nothing.
    const auto& last = r.timeline.Frames.empty() ? none : r.timeline.Frames.back().Touches;
    if (Same(down, last))
        return;
    // Timed by the touches' own times, so the session plays back alike at any frame rate.
    double time = 0.0;
    // Ended touches count here though Down leaves them out, so a lift is stamped with its own
    // time.
    for (const Engine::Touch& t : Engine::Input::Touches())
        time = std::max(time, t.Time);
    // Keeps the times strictly rising: if the last entry and this one are both at 2.5, this one
    // gets the next double above 2.5.
    if (!r.timeline.Frames.empty())
        time = std::max(time, std::nextafter(*r.timeline.Frames.back().Time, 1e300));
    r.timeline.Frames.push_back({Engine::Time::FrameCount(), std::move(down), time});
}
} // namespace

void TouchRecorder::Start(std::string file)
{
    auto& r = State();
    // The old hook must go before the reset below, which forgets its ID; otherwise Note would run
    // twice per frame.
    if (r.active)
        Engine::FrameHooks::Remove(r.hook);
    r = {};
    r.active = true;
    r.file = std::move(file);
    // After the input module's polling in the same phase.
    r.hook = Engine::FrameHooks::Add(
        Engine::FramePhase::BeforeUpdate, [] { Note(); }, 40);
}

bool TouchRecorder::Stop(std::string* error)
{
    auto& r = State();
    if (!r.active)
        return true;
    Engine::FrameHooks::Remove(r.hook);
    r.active = false;
    // Without a file name the session stays in memory, where Timeline gives it until the next
    // Start.
    if (r.file.empty())
        return true;
    std::ofstream out(r.file);
    out << ToJson(r.timeline);
    if (!out)
    {
        if (error)
            *error = "could not write the touch recording to '" + r.file + "'";
        return false;
    }
    return true;
}

bool TouchRecorder::IsRecording()
{
    return State().active;
}

const Engine::InputTimeline& TouchRecorder::Timeline()
{
    return State().timeline;
}

std::string TouchRecorder::ToJson(const Engine::InputTimeline& timeline)
{
    Engine::OrderedJson frames = Engine::OrderedJson::array();
    for (const auto& f : timeline.Frames)
    {
        Engine::OrderedJson touches = Engine::OrderedJson::array();
        for (const auto& t : f.Touches)
            touches.push_back({{"fingerId", t.FingerId}, {"position", {t.Position.x, t.Position.y}}});
        Engine::OrderedJson entry{{"frame", f.Frame}, {"touches", touches}};
        if (f.Time)
            entry["time"] = *f.Time;
        frames.push_back(std::move(entry));
    }
    return Engine::OrderedJson{{"frames", frames}}.dump(1) + "\n";
}

} // namespace Quorl::Game::Input
