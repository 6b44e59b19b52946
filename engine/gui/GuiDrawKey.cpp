#include "engine/gui/GuiDrawKey.h"

#include <cmath>

namespace Engine::Gui
{
namespace
{

// FNV-1a over bytes, 64 bits.
struct Hash
{
    std::uint64_t Value = 14695981039346656037ull;
    void Bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            Value = (Value ^ p[i]) * 1099511628211ull;
    }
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
        for (const ImDrawCmd& cmd : data.CmdLists[n]->CmdBuffer)
        {
            if (OwnDrawing(cmd))
                return {0, 0, static_cast<int>(data.DisplaySize.x * scale.x), height};
            if (cmd.ElemCount == 0 || cmd.UserCallback)
                continue;
            const float x0 = (cmd.ClipRect.x - data.DisplayPos.x) * scale.x;
            const float y0 = (cmd.ClipRect.y - data.DisplayPos.y) * scale.y;
            const float x1 = (cmd.ClipRect.z - data.DisplayPos.x) * scale.x;
            const float y1 = (cmd.ClipRect.w - data.DisplayPos.y) * scale.y;
            box = box.Union({static_cast<int>(std::floor(x0)), height - static_cast<int>(std::ceil(y1)),
                             static_cast<int>(std::ceil(x1)), height - static_cast<int>(std::floor(y0))});
        }
    return box;
}

} // namespace Engine::Gui
