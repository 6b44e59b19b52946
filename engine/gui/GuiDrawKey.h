#pragma once
// What a frame of the developer GUI draws, for the device to tell frames
// apart: a key that changes with any vertex, index, texture or clip, and
// the framebuffer pixels the draw can touch.
#include <cstdint>

#include <imgui.h>

#include "engine/render/PixelBox.h"

namespace Engine::Gui
{

std::uint64_t DrawDataKey(const ImDrawData& data);
// Pixels from the bottom left, as GL counts them; the backend scissors every
// command to its clip rectangle, so nothing is drawn outside their union.
PixelBox DrawDataBounds(const ImDrawData& data);

} // namespace Engine::Gui
