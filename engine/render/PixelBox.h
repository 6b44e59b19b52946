#pragma once
// A box of whole pixels in a frame, from the bottom left: [X0, X1) x [Y0, Y1).
#include <algorithm>
#include <cstdint>
#include <span>

#include <glm/glm.hpp>

namespace Engine
{

struct PixelBox
{
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;

    // From a viewport or scissor rectangle (x, y, width, height).
    static PixelBox OfRect(glm::ivec4 r)
    {
        return {r.x, r.y, r.x + std::max(0, r.z), r.y + std::max(0, r.w)};
    }
    glm::ivec4 Rect() const { return {X0, Y0, X1 - X0, Y1 - Y0}; }

    bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
    std::int64_t Area() const { return Empty() ? 0 : std::int64_t{X1 - X0} * (Y1 - Y0); }
    bool Intersects(const PixelBox& o) const { return !Intersection(o).Empty(); }
    PixelBox Intersection(const PixelBox& o) const
    {
        return {std::max(X0, o.X0), std::max(Y0, o.Y0), std::min(X1, o.X1), std::min(Y1, o.Y1)};
    }
    // The smallest box holding both (an empty box adds nothing).
    PixelBox Union(const PixelBox& o) const
    {
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return {std::min(X0, o.X0), std::min(Y0, o.Y0), std::max(X1, o.X1), std::max(Y1, o.Y1)};
    }
    bool Contains(const PixelBox& o) const { return o.Empty() || Union(o) == *this; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The pixels of `viewport` that triangles through these points (taken by
// `clipFromLocal` to clip space) can cover, a pixel wider on every side for
// multisampled edges. Points at or behind the eye make it the whole viewport.
PixelBox ProjectedBox(const glm::mat4& clipFromLocal, std::span<const glm::vec3> points,
                      const PixelBox& viewport);

} // namespace Engine
