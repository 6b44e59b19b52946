#pragma once
// Turns finger and mouse events into per-frame touches and mouse state.
// Events arrive at any time between frames; NextFrame() applies them and
// gives each touch its phase for the new frame. A finger that goes down and
// up within one frame is seen as began in that frame and ended in the next,
// so no tap is lost.
#include <array>
#include <cstdint>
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
    // small and free, else the lowest free id.
    void FingerDown(std::int64_t finger, glm::vec2 position);
    void FingerMove(std::int64_t finger, glm::vec2 position);
    void FingerUp(std::int64_t finger, glm::vec2 position);
    void FingerCancel(std::int64_t finger);
    void CancelAll();

    // Mouse events (button 0 left, 1 right, 2 middle).
    void MouseMove(glm::vec2 position);
    void MouseButton(int button, bool down, glm::vec2 position);
    void MouseScroll(glm::vec2 delta);

    // Starts the next frame with the events received since the last one.
    void NextFrame();
    void Clear();

    const std::vector<Touch>& Touches() const { return touches; }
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
    };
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
    MouseState mouse;
    std::array<bool, 3> pressedPending{};
    std::array<bool, 3> releasedPending{};
    glm::vec2 scrollPending{0.f};
};

} // namespace Engine::InputDetail
