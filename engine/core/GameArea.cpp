/*
 * Holds the frame target's size and the widest allowed aspect, and derives the game's rectangle
 * from them on each call. Nothing is cached, so a changed target or limit takes effect at the next
 * query.
 */
#include "engine/core/GameArea.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace
{
struct AreaState
{
    glm::ivec2 Target{540, 960};
    float WidestAspect = 0.f;
};

AreaState& State()
{
    static AreaState state;
    return state;
}
} // namespace

void GameArea::SetTarget(glm::ivec2 pixels)
{
    State().Target = pixels;
}

glm::ivec2 GameArea::Target()
{
    return State().Target;
}

void GameArea::SetWidestAspect(float widthOverHeight)
{
    // Negative values and NaN both fail the comparison and are stored as 0, meaning no limit.
    State().WidestAspect = widthOverHeight > 0.f ? widthOverHeight : 0.f;
}

float GameArea::WidestAspect()
{
    return State().WidestAspect;
}

glm::ivec4 GameArea::Fit(glm::ivec2 target, float widestAspect)
{
    if (widestAspect <= 0.f || target.x <= 0 || target.y <= 0 ||
        static_cast<float>(target.x) <= widestAspect * static_cast<float>(target.y))
        return {0, 0, target.x, target.y};
    // With a 1920x1080 target and a limit of 0.5625, 607.5 rounds to 608 and the column starts at
    // x = 656. The lower bound keeps at least one pixel of width.
    const int width =
        std::clamp(static_cast<int>(std::lround(widestAspect * static_cast<float>(target.y))), 1, target.x);
    return {(target.x - width) / 2, 0, width, target.y};
}

glm::ivec4 GameArea::Rect()
{
    return Fit(State().Target, State().WidestAspect);
}

glm::ivec2 GameArea::Size()
{
    const glm::ivec4 r = Rect();
    return {r.z, r.w};
}

glm::vec2 GameArea::FromTarget(glm::vec2 pixels)
{
    const glm::ivec4 r = Rect();
    return pixels - glm::vec2(static_cast<float>(r.x), static_cast<float>(r.y));
}

glm::vec2 GameArea::ToTarget(glm::vec2 areaPixels)
{
    const glm::ivec4 r = Rect();
    return areaPixels + glm::vec2(static_cast<float>(r.x), static_cast<float>(r.y));
}

} // namespace Engine
