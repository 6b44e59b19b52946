#pragma once
// The screen in pixels: size of the frame target and the safe area (the
// whole window on desktop, or an override from the command line to try
// notched layouts). Rectangles use pixels with the origin at the bottom left.
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/RectLayout.h"

namespace Engine::UI
{

struct Screen
{
    static int Width();
    static int Height();
    static float Dpi();
    // x, y, width, height in pixels.
    static Rect SafeArea();
    // In pixels, clamped to the screen; nullopt removes the override.
    static void SetSafeAreaOverride(std::optional<Rect> area);
    // "X,Y,W,H" in pixels; nullopt with `error` when malformed.
    static std::optional<Rect> ParseSafeArea(std::string_view value, std::string* error);
};

} // namespace Engine::UI
