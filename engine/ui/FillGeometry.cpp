/*
 * Builds the triangles of whole and partly filled rectangles. Straight fills shrink the rectangle
 * and its UVs together and go through AppendRect; radial fills make a fan of triangles around the
 * centre. Both append to the caller's vector and leave what is already there.
 */
#include "engine/ui/FillGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace Engine::UI
{
namespace
{

// The UV follows from where `p` lies in `rect`, so any point of a fan samples the sprite in place.
// An axis of zero size uses the minimum UV instead of dividing by zero.
SpriteVertex Vertex(glm::vec2 p, const Rect& rect, const Rect& uv, glm::vec4 color)
{
    glm::vec2 size = rect.Size();
    glm::vec2 t{size.x != 0.f ? (p.x - rect.Min.x) / size.x : 0.f,
                size.y != 0.f ? (p.y - rect.Min.y) / size.y : 0.f};
    return {{p, 0.f}, uv.Min + (uv.Max - uv.Min) * t, color};
}

// Where a ray from the centre at `angle` (radians, counter-clockwise from +x) leaves the rectangle.
glm::vec2 BoundaryPoint(const Rect& rect, float angle)
{
    // The ray stops at the nearer of the vertical and horizontal edges. With half size (50, 20) at
    // 45 degrees, the side is about 70.7 away and the top about 28.3, so the point is (20, 20)
    // from the centre. A direction parallel to an edge pair gets a huge distance and never picks
    // it.
    glm::vec2 c = rect.Center();
    glm::vec2 h = rect.Size() * 0.5f;
    glm::vec2 d{std::cos(angle), std::sin(angle)};
    float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

} // namespace

void AppendRect(const Rect& rect, const Rect& uv, glm::vec4 color, std::vector<SpriteVertex>& out)
{
    SpriteVertex a = Vertex(rect.Min, rect, uv, color);
    SpriteVertex b = Vertex({rect.Max.x, rect.Min.y}, rect, uv, color);
    SpriteVertex c = Vertex(rect.Max, rect, uv, color);
    SpriteVertex d = Vertex({rect.Min.x, rect.Max.y}, rect, uv, color);
    out.insert(out.end(), {a, b, c, a, c, d});
}

void AppendFilledRect(const Rect& rect, const Rect& uv, glm::vec4 color, const FillSettings& fill,
                      std::vector<SpriteVertex>& out)
{
    float amount = std::clamp(fill.Amount, 0.f, 1.f);
    if (amount <= 0.f)
        return;
    glm::vec2 size = rect.Size();
    switch (fill.Method)
    {
    case FillMethod::Horizontal:
    case FillMethod::Vertical:
    {
        // One axis is cut to the amount, from the far end when Origin is 1.
        const int axis = fill.Method == FillMethod::Horizontal ? 0 : 1;
        // For x from 0 to 200, amount 0.25 and Origin 1, the cut runs from 150 to 200 and U from
        // 0.75 to 1.
        Rect r = rect;
        if (fill.Origin == 1)
            r.Min[axis] = rect.Max[axis] - size[axis] * amount;
        else
            r.Max[axis] = rect.Min[axis] + size[axis] * amount;
        // UVs follow the cut so the visible part of the sprite stays in place.
        AppendRect(r,
                   {uv.Min + (uv.Max - uv.Min) * ((r.Min - rect.Min) / glm::max(size, glm::vec2(1e-6f))),
                    uv.Min + (uv.Max - uv.Min) * ((r.Max - rect.Min) / glm::max(size, glm::vec2(1e-6f)))},
                   color, out);
        return;
    }
    case FillMethod::Radial360:
    {
        constexpr float Pi = glm::pi<float>();
        // Origin angles: bottom, right, top, left.
        const std::array<float, 4> originAngles{-Pi / 2.f, 0.f, Pi / 2.f, Pi};
        float start = originAngles.at(static_cast<std::size_t>(std::clamp(fill.Origin, 0, 3)));
        // Angles grow counter-clockwise, so a clockwise sweep is negative. From the top with
        // amount 0.25 it goes from 90 to 0 degrees; on a square the corner at 45 is added, giving
        // cuts 90, 45, 0 and two triangles.
        float sweep = amount * 2.f * Pi * (fill.Clockwise ? -1.f : 1.f);
        float end = start + sweep;
        glm::vec2 c = rect.Center();
        glm::vec2 h = rect.Size() * 0.5f;
        // Corner angles, so each fan step runs along one straight edge.
        std::array<float, 12> cuts{};
        std::size_t n = 0;
        cuts[n++] = start;
        float cornerBase = std::atan2(h.y, h.x);
        const std::array<float, 4> corners{cornerBase, Pi - cornerBase, Pi + cornerBase,
                                           2.f * Pi - cornerBase};
        float lo = std::min(start, end), hi = std::max(start, end);
        std::array<float, 8> inside{};
        std::size_t m = 0;
        // `start` and `end` can lie outside 0 to 2 Pi, so corners are tried in neighbouring turns
        // too. The strict comparison keeps a corner that equals either end from making an empty
        // triangle.
        for (int k = -2; k <= 2 && m < inside.size(); ++k)
            for (float a : corners)
            {
                float angle = a + static_cast<float>(k) * 2.f * Pi;
                if (angle > lo && angle < hi && m < inside.size())
                    inside[m++] = angle;
            }
        for (std::size_t i = 1; i < m; ++i) // insertion sort of at most a few angles
            for (std::size_t j = i; j > 0 && inside[j - 1] > inside[j]; --j)
                std::swap(inside[j - 1], inside[j]);
        // Cuts must follow the sweep from start to end, so the ascending corners are read
        // backwards when clockwise.
        if (!fill.Clockwise)
            for (std::size_t i = 0; i < m; ++i)
                cuts[n++] = inside[i];
        else
            for (std::size_t i = m; i-- > 0;)
                cuts[n++] = inside[i];
        cuts[n++] = end;
        SpriteVertex centre = Vertex(c, rect, uv, color);
        for (std::size_t i = 0; i + 1 < n; ++i)
        {
            SpriteVertex a = Vertex(BoundaryPoint(rect, cuts[i]), rect, uv, color);
            SpriteVertex b = Vertex(BoundaryPoint(rect, cuts[i + 1]), rect, uv, color);
            out.insert(out.end(), {centre, a, b});
        }
        return;
    }
    }
}

} // namespace Engine::UI
