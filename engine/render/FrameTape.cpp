#include "engine/render/FrameTape.h"

#include <algorithm>
#include <cstring>

namespace Engine
{
namespace
{

bool SameSprite(const SpriteDraw& a, const SpriteDraw& b)
{
    return a.Texture == b.Texture && a.ViewProjection == b.ViewProjection && a.Blend == b.Blend &&
           a.DistanceField == b.DistanceField && a.DistanceBias == b.DistanceBias &&
           a.OutlineWidth == b.OutlineWidth && a.OutlineColor == b.OutlineColor &&
           a.DepthTest == b.DepthTest && a.Scissor == b.Scissor && a.ScissorRect == b.ScissorRect;
}

} // namespace

void FrameTape::Start(int w, int h, std::uint64_t r)
{
    commands.clear();
    vertices.clear();
    width = w;
    height = h;
    resources = r;
    pure = true;
}

void FrameTape::AddViewport(int x, int y, int w, int h)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Viewport;
    c.Rect = {x, y, w, h};
}

void FrameTape::AddClear(const glm::vec4* color, bool depth)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Clear;
    c.HasColor = color != nullptr;
    c.Color = color ? *color : glm::vec4(0.f);
    c.Depth = depth;
}

void FrameTape::AddMesh(const MeshDraw& draw)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Mesh;
    c.Mesh = draw;
}

void FrameTape::AddSprite(const SpriteDraw& draw)
{
    Command& c = commands.emplace_back();
    c.What = Command::Kind::Sprite;
    c.Sprite = draw;
    c.Sprite.Vertices = {};
    c.First = vertices.size();
    c.Count = draw.Vertices.size();
    vertices.insert(vertices.end(), draw.Vertices.begin(), draw.Vertices.end());
}

SpriteDraw FrameTape::SpriteOf(const Command& command) const
{
    SpriteDraw draw = command.Sprite;
    draw.Vertices = std::span(vertices).subspan(command.First, command.Count);
    return draw;
}

bool FrameTape::SameFrameAs(const FrameTape& other) const
{
    if (!pure || !other.pure || width != other.width || height != other.height ||
        resources != other.resources || commands.size() != other.commands.size() ||
        vertices.size() != other.vertices.size())
        return false;
    // Vertices are plain floats: equal bytes are equal vertices.
    if (!vertices.empty() &&
        std::memcmp(vertices.data(), other.vertices.data(), vertices.size() * sizeof(SpriteVertex)) != 0)
        return false;
    return std::equal(commands.begin(), commands.end(), other.commands.begin(),
                      [](const Command& a, const Command& b)
                      {
                          if (a.What != b.What)
                              return false;
                          switch (a.What)
                          {
                          case Command::Kind::Viewport:
                              return a.Rect == b.Rect;
                          case Command::Kind::Clear:
                              return a.HasColor == b.HasColor && a.Color == b.Color && a.Depth == b.Depth;
                          case Command::Kind::Mesh:
                              return a.Mesh == b.Mesh;
                          case Command::Kind::Sprite:
                              return a.First == b.First && a.Count == b.Count &&
                                     SameSprite(a.Sprite, b.Sprite);
                          }
                          return false;
                      });
}

} // namespace Engine
