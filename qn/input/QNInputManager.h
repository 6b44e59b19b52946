#pragma once
// The framework's static touch queries over the engine's touches of the
// current frame.
#include <glm/glm.hpp>

namespace QN
{

struct InputManager
{
    static bool IsSingleTap();      // exactly one touch
    static bool IsDoubleTap();      // exactly two touches
    static bool IsMultiTap();       // more than one touch
    static bool IsBeganSingleTap(); // a touch, the first one just began
    static bool IsEndSingleTap();   // a touch, the first one just ended
    // A touch, the first one taken away (by the system or a developer overlay).
    static bool IsCanceledSingleTap();
    // The first touch when there is exactly one, else (0, 0).
    static glm::vec2 SinglePosition();
    // Between the first two touches when there are exactly two, else 0.
    static float DoubleDistance();

    InputManager() = delete;
};

} // namespace QN
