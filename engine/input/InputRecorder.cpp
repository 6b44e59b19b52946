#include "engine/input/InputRecorder.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

void InputRecorder::Capture(std::int64_t frame, const std::vector<Touch>& touches)
{
    const bool changed = std::any_of(touches.begin(), touches.end(),
                                     [](const Touch& t) { return t.Phase != TouchPhase::Stationary; });
    if (!changed || (!timeline.Frames.empty() && frame <= timeline.Frames.back().Frame))
        return;
    TimelineFrame entry{frame, {}, std::nullopt};
    // Timed by the touches' own times, so a replay at another frame rate
    // plays the same gesture.
    for (const Touch& t : touches)
        if (t.Phase != TouchPhase::Stationary)
            entry.Time = std::max(entry.Time.value_or(0.0), t.Time);
    if (!timeline.Frames.empty() && entry.Time && *entry.Time <= *timeline.Frames.back().Time)
        entry.Time = std::nextafter(*timeline.Frames.back().Time, 1e300);
    std::vector<TimelineTouch> stillDown;
    for (const Touch& t : touches)
    {
        TimelineTouch written{t.FingerId, t.Position, false, false};
        switch (t.Phase)
        {
        case TouchPhase::Began:
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            stillDown.push_back(written);
            break;
        case TouchPhase::Canceled:
            written.Canceled = true;
            break;
        case TouchPhase::Ended:
        {
            // Left out, a finger is lifted where it was last written; one
            // that moved as it lifted says where.
            const auto last = std::find_if(down.begin(), down.end(),
                                           [&](const TimelineTouch& d) { return d.FingerId == t.FingerId; });
            if (last != down.end() && last->Position == t.Position)
                continue;
            written.Ended = true;
            break;
        }
        }
        entry.Touches.push_back(written);
    }
    down = std::move(stillDown);
    timeline.Frames.push_back(std::move(entry));
}

void InputRecorder::Clear()
{
    timeline = {};
    down.clear();
}

} // namespace Engine
