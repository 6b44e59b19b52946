/*
 * Projects a set of points to the screen and returns the pixel rectangle around them, falling back
 * to the whole viewport when a point cannot be projected, so the result errs towards too large.
 */
#include "engine/render/PixelBox.h"

#include <cmath>

namespace Engine
{

PixelBox ProjectedBox(const glm::mat4& clipFromLocal, std::span<const glm::vec3> points,
                      const PixelBox& viewport)
{
    if (points.empty() || viewport.Empty())
        return {};
    glm::vec2 lo{1.f}, hi{-1.f};
    for (const glm::vec3& p : points)
    {
        const glm::vec4 c = clipFromLocal * glm::vec4(p, 1.f);
        // Near or behind the eye a point has no place on screen: what the
        // clipped triangle covers is not known from the points alone.
        if (!(c.w > 1e-6f))
            return viewport;
        const glm::vec2 ndc = glm::vec2(c) / c.w;
        if (!std::isfinite(ndc.x) || !std::isfinite(ndc.y))
            return viewport;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    // Points wholly to the right, say at x = 3, clamp to 1, so a viewport from 0 to 100 gives the
    // last column, 99 to 100, rather than an empty box.
    lo = glm::clamp(lo, glm::vec2(-1.f), glm::vec2(1.f));
    hi = glm::clamp(hi, glm::vec2(-1.f), glm::vec2(1.f));
    const glm::vec2 origin{static_cast<float>(viewport.X0), static_cast<float>(viewport.Y0)};
    const glm::vec2 size{static_cast<float>(viewport.X1 - viewport.X0),
                         static_cast<float>(viewport.Y1 - viewport.Y0)};
    const glm::vec2 a = origin + (lo + 1.f) * 0.5f * size;
    const glm::vec2 b = origin + (hi + 1.f) * 0.5f * size;
    // Edges at 10.3 and 20.6 become 9 and 22 before the cut to the viewport.
    const PixelBox box{static_cast<int>(std::floor(a.x)) - 1, static_cast<int>(std::floor(a.y)) - 1,
                       static_cast<int>(std::ceil(b.x)) + 1, static_cast<int>(std::ceil(b.y)) + 1};
    return box.Intersection(viewport);
}

} // namespace Engine
