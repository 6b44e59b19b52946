/*
 * Records one frame's viewports, clears and draws as a list of commands and compares two such
 * lists. Start empties the tape, then the Add methods append commands, with sprite vertices and
 * overlay callbacks kept in side arrays that a command reaches by index. Draws take the running
 * viewport and segment count, which ties them to their place among the viewports and clears.
 * SameFrameAs asks whether two tapes match command for command, and DamageSince collects the pixel
 * boxes where they may differ. Both give up on a tape marked impure, because its commands no
 * longer account for the whole picture.
 */
#include "engine/render/FrameTape.h"

#include <algorithm>
#include <cstring>

namespace Engine
{
namespace
{

// Compares the state of two batches without their vertices, which callers compare apart. That lets
// DamageSince narrow a batch with unchanged state down to single triangles.
bool SameSprite(const SpriteDraw& a, const SpriteDraw& b)
{
    return a.Texture == b.Texture && a.ViewProjection == b.ViewProjection && a.Blend == b.Blend &&
           a.DistanceField == b.DistanceField && a.DistanceBias == b.DistanceBias &&
           a.OutlineWidth == b.OutlineWidth && a.OutlineColor == b.OutlineColor &&
           a.DepthTest == b.DepthTest && a.Scissor == b.Scissor && a.ScissorRect == b.ScissorRect;
}

bool IsDraw(const FrameTape::Command& c)
{
    return c.What != FrameTape::Command::Kind::Viewport && c.What != FrameTape::Command::Kind::Clear;
}

// Meant for viewports and clears only: any kind but a viewport is compared by its clear fields,
// which draws leave at their defaults.
bool SameStructure(const FrameTape::Command& a, const FrameTape::Command& b)
{
    if (a.What != b.What)
        return false;
    if (a.What == FrameTape::Command::Kind::Viewport)
        return a.Rect == b.Rect;
    return a.HasColor == b.HasColor && a.Color == b.Color && a.Depth == b.Depth;
}

} // namespace

void FrameTape::Start(int w, int h, std::uint64_t r)
{
    commands.clear();
    vertices.clear();
    overlays.clear();
    width = w;
    height = h;
    resources = r;
    // Matches the full-frame viewport the device sets when a frame begins, so draws before the
    // first AddViewport get correct bounds.
    viewport = {0, 0, w, h};
    segment = 0;
    pure = true;
}

void FrameTape::AddViewport(int x, int y, int w, int h)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Viewport;
    c.Rect = {x, y, w, h};
    // Rect keeps the numbers as given for replay, while this running box is cut to the frame and
    // serves only to bound later draws.
    viewport = PixelBox::OfRect(c.Rect).Intersection({0, 0, width, height});
    ++segment;
}

void FrameTape::AddClear(const glm::vec4* color, bool depth)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Clear;
    c.HasColor = color != nullptr;
    // A fixed value when no colour is given keeps two depth-only clears equal in SameStructure.
    c.Color = color ? *color : glm::vec4(0.f);
    c.Depth = depth;
    ++segment;
}

void FrameTape::AddMesh(const MeshDraw& draw, std::span<const glm::vec3> corners)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Mesh;
    c.Mesh = draw;
    c.Bounds = ProjectedBox(draw.ViewProjection * draw.Model, corners, viewport);
    c.Viewport = viewport;
    c.Segment = segment;
}

void FrameTape::AddSprite(const SpriteDraw& draw)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Sprite;
    c.Sprite = draw;
    // The span points at the caller's memory, which may be gone by replay. SpriteOf rebuilds it
    // from First and Count, and indices stay right when the vertices array grows and moves.
    c.Sprite.Vertices = {};
    c.First = vertices.size();
    c.Count = draw.Vertices.size();
    vertices.insert(vertices.end(), draw.Vertices.begin(), draw.Vertices.end());
    points.clear();
    for (const SpriteVertex& v : draw.Vertices)
        points.push_back(v.Position);
    c.Bounds = ProjectedBox(draw.ViewProjection, points, viewport);
    if (draw.Scissor)
        c.Bounds = c.Bounds.Intersection(PixelBox::OfRect(draw.ScissorRect));
    c.Viewport = viewport;
    c.Segment = segment;
}

void FrameTape::AddOverlay(std::uint64_t key, const PixelBox& bounds, std::function<void()> draw)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Overlay;
    c.Key = key;
    // Cut to the frame and not to the current viewport, since a callback may set its own.
    c.Bounds = bounds.Intersection({0, 0, width, height});
    c.Segment = segment;
    c.First = overlays.size();
    overlays.push_back(std::move(draw));
}

SpriteDraw FrameTape::SpriteOf(const Command& command) const
{
    SpriteDraw draw = command.Sprite;
    // The span is good only until the tape's vertices change, by another AddSprite or a Start.
    draw.Vertices = std::span(vertices).subspan(command.First, command.Count);
    return draw;
}

bool FrameTape::SameCommand(const Command& a, const FrameTape& other, const Command& b) const
{
    // An equal Segment means the same number of viewports and clears came before. As callers also
    // compare those in order, equal draws then land in the same viewport.
    if (a.What != b.What || a.Segment != b.Segment)
        return false;
    switch (a.What)
    {
    case Command::Kind::Viewport:
    case Command::Kind::Clear:
        return SameStructure(a, b);
    case Command::Kind::Mesh:
        return a.Mesh == b.Mesh;
    case Command::Kind::Sprite:
        // Vertices are plain floats: equal bytes are equal vertices.
        return a.Count == b.Count && SameSprite(a.Sprite, b.Sprite) &&
               (a.Count == 0 || std::memcmp(vertices.data() + a.First, other.vertices.data() + b.First,
                                            a.Count * sizeof(SpriteVertex)) == 0);
    case Command::Kind::Overlay:
        // The callback itself can't be compared, so a change in what it draws must show up as a
        // new key or new bounds.
        return a.Key == b.Key && a.Bounds == b.Bounds;
    }
    return false;
}

bool FrameTape::SameFrameAs(const FrameTape& other) const
{
    if (!pure || !other.pure || width != other.width || height != other.height ||
        resources != other.resources || commands.size() != other.commands.size() ||
        vertices.size() != other.vertices.size())
        return false;
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (!SameCommand(commands[i], other, other.commands[i]))
            return false;
    return true;
}

PixelBox FrameTape::TriangleBox(const Command& c, std::size_t first) const
{
    // The index counts from the start of the tape's vertices, not of the batch, and two more
    // vertices must follow it.
    const glm::vec3 corners[] = {vertices[first].Position, vertices[first + 1].Position,
                                 vertices[first + 2].Position};
    PixelBox box = ProjectedBox(c.Sprite.ViewProjection, corners, c.Viewport);
    return c.Sprite.Scissor ? box.Intersection(PixelBox::OfRect(c.Sprite.ScissorRect)) : box;
}

void FrameTape::AddChangedTriangles(const Command& a, const FrameTape& other, const Command& b,
                                    DamageRegion& region) const
{
    // Paired by position: what stays in place keeps its order.
    for (std::size_t t = 0; t + 3 <= std::max(a.Count, b.Count); t += 3)
    {
        // With 6 vertices in one batch and 9 in the other, t = 0 and 3 are compared, and t = 6
        // exists on one side only, so its box is added unseen.
        const bool inA = t + 3 <= a.Count, inB = t + 3 <= b.Count;
        if (inA && inB &&
            std::memcmp(vertices.data() + a.First + t, other.vertices.data() + b.First + t,
                        3 * sizeof(SpriteVertex)) == 0)
            continue;
        if (inA)
            region.Add(TriangleBox(a, a.First + t));
        if (inB)
            region.Add(other.TriangleBox(b, b.First + t));
    }
}

bool FrameTape::DamageSince(const FrameTape& before, DamageRegion& region) const
{
    region.Clear();
    if (!pure || !before.pure || width != before.width || height != before.height ||
        resources != before.resources)
        return false;
    // Viewports and clears alike, in the same order; each draw carries its
    // place among them, so only the draws need pairing.
    thread_local std::vector<const Command*> now, then, nowFrame, thenFrame;
    auto split =
        [](const FrameTape& tape, std::vector<const Command*>& draws, std::vector<const Command*>& frame)
    {
        // The lists hold pointers into both tapes from the previous call, so they are emptied
        // before use.
        draws.clear();
        frame.clear();
        for (const Command& c : tape.commands)
            (IsDraw(c) ? draws : frame).push_back(&c);
    };
    split(*this, now, nowFrame);
    split(before, then, thenFrame);
    if (!std::equal(nowFrame.begin(), nowFrame.end(), thenFrame.begin(), thenFrame.end(),
                    [](const Command* a, const Command* b) { return SameStructure(*a, *b); }))
        return false;
    // Draws kept at the start and at the end; between them, equal counts
    // pair by position and a draw changed on either side is damage.
    std::size_t head = 0, nowTail = now.size(), thenTail = then.size();
    while (head < nowTail && head < thenTail && SameCommand(*now[head], before, *then[head]))
        ++head;
    while (nowTail > head && thenTail > head && SameCommand(*now[nowTail - 1], before, *then[thenTail - 1]))
    {
        --nowTail;
        --thenTail;
    }
    // With unequal counts, positions no longer tell which draws belong together, so each draw left
    // on either side adds its whole box.
    const bool paired = nowTail - head == thenTail - head;
    for (std::size_t i = head; i < std::max(nowTail, thenTail); ++i)
    {
        const bool inNow = i < nowTail, inThen = i < thenTail;
        if (paired && SameCommand(*now[i], before, *then[i]))
            continue;
        // A batch whose state stayed: only its triangles that changed.
        if (paired && now[i]->What == Command::Kind::Sprite && then[i]->What == Command::Kind::Sprite &&
            now[i]->Segment == then[i]->Segment && now[i]->Viewport == then[i]->Viewport &&
            SameSprite(now[i]->Sprite, then[i]->Sprite))
        {
            AddChangedTriangles(*now[i], before, *then[i], region);
            continue;
        }
        if (inNow)
            region.Add(now[i]->Bounds);
        if (inThen)
            region.Add(then[i]->Bounds);
    }
    // An overlay draws where it likes inside its bounds: redrawn at all, it
    // is redrawn whole, in one box.
    for (bool grew = true; grew;)
    {
        grew = false;
        for (const Command* c : now)
            if (c->What == Command::Kind::Overlay && region.Intersects(c->Bounds))
            {
                bool whole = false;
                for (const PixelBox& b : region.Boxes())
                    whole = whole || b.Contains(c->Bounds);
                if (!whole)
                {
                    region.Enclose(c->Bounds);
                    grew = true;
                }
            }
    }
    return true;
}

} // namespace Engine
