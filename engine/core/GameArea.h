#pragma once
// The game's area in the frame target: the whole target, or, when the target
// is wider than the widest shape the game allows, a centred column of that
// shape with plain bars beside it (a portrait game in a landscape window).
// One owner for every reader: the camera viewports, the UI canvas and its
// scaling, the safe area and the pointer mapping all work in the area's own
// pixels (origin at its bottom left); only the frame's viewport and the
// device's window events add or remove the area's offset.
#include <glm/glm.hpp>

namespace Engine
{

struct GameArea
{
    // The frame target in pixels (the window's drawable size).
    static void SetTarget(glm::ivec2 pixels);
    static glm::ivec2 Target();
    // Width over height the area may be at most; 0 (the default) or less:
    // no limit, the area is the whole target.
    static void SetWidestAspect(float widthOverHeight);
    static float WidestAspect();
    // x, y, width, height in target pixels (origin bottom left).
    static glm::ivec4 Rect();
    static glm::ivec2 Size();
    // A point in target pixels to the area's pixels, and back.
    static glm::vec2 FromTarget(glm::vec2 pixels);
    static glm::vec2 ToTarget(glm::vec2 areaPixels);
    // The area `target` holds at `widestAspect` (what Rect() reports for the current values).
    static glm::ivec4 Fit(glm::ivec2 target, float widestAspect);
};

} // namespace Engine
