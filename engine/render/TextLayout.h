#pragma once
// Lays out styled text into glyph quads (two triangles each) for the sprite
// shader. Used by UI Text and 3D TextMesh labels.
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Font.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine
{

enum class TextAnchor
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A piece of text with one colour (rich-text tags resolved by the caller).
struct TextRun
{
    std::string_view Text;
    glm::vec4 Color{1.f};
};

struct TextLayoutSettings
{
    float FontSize = 14.f; // em height in output units
    TextAnchor Alignment = TextAnchor::UpperLeft;
    glm::vec2 BoxMin{0.f}; // box in output units, y up; an empty box aligns around BoxMin
    glm::vec2 BoxMax{0.f};
    bool Wrap = false; // break lines at the box width
    float LineSpacing = 1.f;
};

struct TextLayoutResult
{
    glm::vec2 Size{0.f}; // extent of the laid-out lines
    int Lines = 0;
};

// Appends the quads of `runs` to `out` (positions z = 0).
TextLayoutResult LayoutText(Font& font, std::span<const TextRun> runs, const TextLayoutSettings& settings,
                            std::vector<SpriteVertex>& out);

} // namespace Engine
