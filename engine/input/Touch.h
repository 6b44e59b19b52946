#pragma once
// One finger on the screen in the current frame.
#include <glm/glm.hpp>

namespace Engine
{

enum class TouchPhase
{
    Began,      // went down this frame
    Moved,      // moved since the last frame
    Stationary, // down, not moved
    Ended,      // lifted this frame (gone next frame)
    Canceled,   // taken away by the system this frame (focus lost)
};

struct Touch
{
    int FingerId = 0;
    // Pixels, origin at the bottom left, y up.
    glm::vec2 Position{0.f};
    glm::vec2 DeltaPosition{0.f}; // since the last frame; zero in the frame it began
    TouchPhase Phase = TouchPhase::Began;
    // When its latest event happened, on Time::Now's clock: within the frame
    // for a timed event (a device's or a timed timeline's), else the frame's time.
    double Time = 0.0;
};

// Where a finger was at one moment.
struct TouchSample
{
    double Time = 0.0;
    glm::vec2 Position{0.f};
};

const char* ToString(TouchPhase phase);

} // namespace Engine
