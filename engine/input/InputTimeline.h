#pragma once
// A scripted input timeline: which fingers are down where, frame by frame,
// for tests, replays and headless runs (--input FILE).
//
//     {"frames": [
//       {"frame": 10, "touches": [{"fingerId": 0, "position": [270, 700]}]},
//       {"frame": 11, "touches": [{"fingerId": 0, "position": [270, 650]}]},
//       {"frame": 30, "touches": []}
//     ]}
//
// Each entry holds from its frame (the engine frame number, Time::FrameCount(),
// 1 in the first frame) until the next entry: a finger listed is down at that
// position (began when it was not down before, moved when its position
// changed); a finger no longer listed is lifted (ended) in that frame where it
// was. A touch with "phase": "Ended" is lifted in that frame at the position
// given; one with "phase": "Canceled" ends as cancelled. Positions are pixels,
// origin bottom left, y up. Frames must be increasing.
//
// An entry may carry "time" (seconds on Time::Now's clock) instead of, or
// beside, its frame: a timed timeline (every entry timed, times increasing)
// applies each entry in the first frame at or after its time, and its
// touches carry that time, so the same gesture plays alike at any frame
// rate. Recordings are timed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace Engine
{

struct TimelineTouch
{
    int FingerId = 0;
    glm::vec2 Position{0.f};
    bool Canceled = false;
    bool Ended = false; // lifted at Position in this frame
    bool operator==(const TimelineTouch&) const = default;
};

struct TimelineFrame
{
    std::int64_t Frame = 0;
    std::vector<TimelineTouch> Touches;
    std::optional<double> Time; // seconds; set on every entry of a timed timeline
    bool operator==(const TimelineFrame&) const = default;
};

struct InputTimeline
{
    std::vector<TimelineFrame> Frames; // strictly increasing frames (or times)
    bool Timed() const { return !Frames.empty() && Frames.front().Time.has_value(); }
    bool operator==(const InputTimeline&) const = default;
};

// The timeline in `text`; none with `error` set ("<source> line 7: ...") when
// the text is not valid JSON or not a valid timeline.
std::optional<InputTimeline> ParseInputTimeline(std::string_view text, std::string_view source,
                                                std::string& error);

// Reads and parses a file; errors name the file and line.
std::optional<InputTimeline> LoadInputTimeline(const std::string& path, std::string& error);

// The timeline as JSON text that ParseInputTimeline reads back unchanged
// (positions keep every bit), one entry per line.
std::string FormatInputTimeline(const InputTimeline& timeline);

// Writes the timeline to `path` (through a temporary file next to it, so a
// failed write leaves no half file); false with `error` naming the file.
bool SaveInputTimeline(const InputTimeline& timeline, const std::string& path, std::string& error);

} // namespace Engine
