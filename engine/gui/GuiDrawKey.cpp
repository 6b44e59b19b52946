/*
 * Boils ImGui draw data down to a 64-bit key and a pixel box. DrawDataKey feeds the geometry and
 * the command fields through Hash in a fixed order; DrawDataBounds walks the same command lists
 * and joins one box per drawing command. Both ask OwnDrawing about callbacks, whose output can't
 * be told from the data: the key then becomes a new one and the box the whole display.
 */
#include "engine/gui/GuiDrawKey.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Engine::Gui
{
namespace
{

// FNV-1a style over 8-byte words (the tail byte by byte): vertex buffers
// of a busy panel are megabytes a frame.
struct Hash
{
    std::uint64_t Value = 14695981039346656037ull;
    void Bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        // Twenty bytes take two rounds here and leave four for the loop below. The memcpy allows
        // words at addresses that are not aligned to 8.
        for (; i + 8 <= size; i += 8)
        {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            Value = (Value ^ word) * 1099511628211ull;
            // Multiplying carries a difference only to higher bits: a flip of bit 63 would stay
            // there, and a second one in the next word would cancel it. The shift brings high bits
            // down again.
            Value ^= Value >> 29;
        }
        for (; i < size; ++i)
            Value = (Value ^ p[i]) * 1099511628211ull;
    }
    // Hashes raw bytes, padding included, so T should have none.
    template <typename T> void Of(const T& value) { Bytes(&value, sizeof value); }
};

bool OwnDrawing(const ImDrawCmd& cmd)
{
    return cmd.UserCallback != nullptr && cmd.UserCallback != ImDrawCallback_ResetRenderState;
}

} // namespace

std::uint64_t DrawDataKey(const ImDrawData& data)
{
    Hash h;
    h.Of(data.DisplayPos);
    h.Of(data.DisplaySize);
    h.Of(data.FramebufferScale);
    for (int n = 0; n < data.CmdListsCount; ++n)
    {
        const ImDrawList& list = *data.CmdLists[n];
        h.Bytes(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        h.Bytes(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& cmd : list.CmdBuffer)
        {
            h.Of(cmd.ClipRect);
            h.Of(cmd.TextureId);
            h.Of(cmd.VtxOffset);
            h.Of(cmd.IdxOffset);
            h.Of(cmd.ElemCount);
            // A callback may draw anything: no two frames with one are alike.
            if (OwnDrawing(cmd))
            {
                // Counts across calls, so even the same data hashed twice gets two different keys.
                static std::uint64_t calls = 0;
                h.Of(++calls);
            }
        }
    }
    return h.Value;
}

PixelBox DrawDataBounds(const ImDrawData& data)
{
    const ImVec2 scale = data.FramebufferScale;
    const int height = static_cast<int>(data.DisplaySize.y * scale.y);
    PixelBox box;
    for (int n = 0; n < data.CmdListsCount; ++n)
    {
        const ImDrawList& list = *data.CmdLists[n];
        for (const ImDrawCmd& cmd : list.CmdBuffer)
        {
            if (OwnDrawing(cmd))
                return {0, 0, static_cast<int>(data.DisplaySize.x * scale.x), height};
            // A reset marker gets past OwnDrawing but has no triangles. An empty command would
            // leave lo above hi, at values too large for an int.
            if (cmd.ElemCount == 0 || cmd.UserCallback)
                continue;
            // Window backgrounds are clipped to the whole display: the
            // command's own triangles bound it closer.
            ImVec2 lo{FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX};
            for (unsigned i = 0; i < cmd.ElemCount; ++i)
            {
                // Indices count from the command's VtxOffset: with an offset of 100, index 3 means
                // vertex 103.
                const ImVec2 p =
                    list.VtxBuffer[static_cast<int>(cmd.VtxOffset +
                                                    list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i)])]
                        .pos;
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            // In GL pixels: the triangles a pixel wider on each side for
            // multisampled edges, inside the scissor of the clip rectangle.
            auto pixels = [&](ImVec2 a, ImVec2 b, int margin)
            {
                const float x0 = (a.x - data.DisplayPos.x) * scale.x,
                            y0 = (a.y - data.DisplayPos.y) * scale.y;
                const float x1 = (b.x - data.DisplayPos.x) * scale.x,
                            y1 = (b.y - data.DisplayPos.y) * scale.y;
                // Rounds outward and flips y. With DisplayPos 0, scale 2 and height 1200, y from
                // 10 to 20 is 20 to 40 from the top, so 1160 to 1180 from the bottom, or 1159 to
                // 1181 with a margin of 1.
                return PixelBox{static_cast<int>(std::floor(x0)) - margin,
                                height - static_cast<int>(std::ceil(y1)) - margin,
                                static_cast<int>(std::ceil(x1)) + margin,
                                height - static_cast<int>(std::floor(y0)) + margin};
            };
            const PixelBox clip =
                pixels({cmd.ClipRect.x, cmd.ClipRect.y}, {cmd.ClipRect.z, cmd.ClipRect.w}, 0);
            box = box.Union(pixels(lo, hi, 1).Intersection(clip));
        }
    }
    return box;
}

} // namespace Engine::Gui
