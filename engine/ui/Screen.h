#pragma once
// The screen in pixels: the size of the game's area in the frame target (the
// whole window, or its centred column when letterboxed; see GameArea) and the
// safe area within it (the whole area on desktop, or an override from the
// command line to try notched layouts). Rectangles use the area's pixels
// with the origin at its bottom left.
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
