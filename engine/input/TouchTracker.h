#pragma once
// Turns finger and mouse events into per-frame touches and mouse state.
// Events arrive at any time between frames; NextFrame() applies them and
// gives each touch its phase for the new frame. A finger that goes down and
// up within one frame is seen as began in that frame and ended in the next,
// so no tap is lost.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Touch.h"

namespace Engine::InputDetail
{

struct MouseState
{
    glm::vec2 Position{0.f}; // pixels, bottom left, y up
    glm::vec2 ScrollDelta{0.f};
    std::array<bool, 3> Held{};
    std::array<bool, 3> Pressed{};  // went down this frame
    std::array<bool, 3> Released{}; // went up this frame
};

class TouchTracker
{
public:
    // Finger events; `finger` is any id that stays the same while the finger
    // is down. A touch takes the finger's own number as its id when that is
    // small and free, else the lowest free id. `time` is when the event
    // happened (Time::Now's clock); NaN: at the frame that takes it in.
    static constexpr double AtFrame = std::numeric_limits<double>::quiet_NaN();
    void FingerDown(std::int64_t finger, glm::vec2 position, double time = AtFrame);
    void FingerMove(std::int64_t finger, glm::vec2 position, double time = AtFrame);
    void FingerUp(std::int64_t finger, glm::vec2 position, double time = AtFrame);
    void FingerCancel(std::int64_t finger, double time = AtFrame);
    void CancelAll();

    // Mouse events (button 0 left, 1 right, 2 middle).
    void MouseMove(glm::vec2 position);
    void MouseButton(int button, bool down, glm::vec2 position);
    void MouseScroll(glm::vec2 delta);

    // Starts the next frame, at `now`, with the events received since the last one.
    void NextFrame(double now = 0.0);
    void Clear();

    const std::vector<Touch>& Touches() const { return touches; }
    // Where the touch `id` (down, or ended this frame) was at `time`: its
    // latest event at or before then, its first position for an earlier
    // time; none for an unknown touch.
    std::optional<glm::vec2> PositionAt(int id, double time) const;
    const MouseState& Mouse() const { return mouse; }

private:
    enum class EventKind
    {
        Down,
        Move,
        Up,
        Cancel,
    };
    struct Event
    {
        EventKind Kind;
        std::int64_t Finger;
        glm::vec2 Position;
        double Time;
    };
    struct Path
    {
        int Id;
        std::vector<TouchSample> Samples;
    };
    void Note(const Touch& t);
    struct Slot
    {
        std::int64_t Finger;
        int Id;
    };

    int IdOf(std::int64_t finger) const;
    int NewId(std::int64_t finger);
    Touch* Find(int id);

    std::vector<Event> pending;
    std::vector<Event> deferred; // events for the next frame (a finger ending after beginning)
    std::vector<Touch> touches;
    std::vector<Slot> slots; // finger → touch id, while down
    std::vector<Path> paths; // each touch's events, while it lasts
    double lastNow = 0.0;    // the previous frame's time: timed events are no earlier
    MouseState mouse;
    std::array<bool, 3> pressedPending{};
    std::array<bool, 3> releasedPending{};
    glm::vec2 scrollPending{0.f};
};

} // namespace Engine::InputDetail
