#pragma once
// Geometry of a filled image: the part of its rectangle shown for a fill
// amount, horizontal, vertical or radial (a clock-hand sweep from an origin).
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GraphicsDevice.h"
#include "engine/ui/RectLayout.h"

namespace Engine::UI
{

enum class FillMethod
{
    Horizontal,
    Vertical,
    Radial360,
};

// Horizontal: 0 Left, 1 Right. Vertical: 0 Bottom, 1 Top. Radial360: 0 Bottom, 1 Right, 2 Top, 3 Left.
struct FillSettings
{
    FillMethod Method = FillMethod::Horizontal;
    int Origin = 0;
    float Amount = 1.f;
    bool Clockwise = true; // radial only
};

// Appends triangles covering the filled part of `rect`. UVs map `rect` onto
// `uvRect` (min, max); all vertices get `color`.
void AppendFilledRect(const Rect& rect, const Rect& uvRect, glm::vec4 color, const FillSettings& fill,
                      std::vector<SpriteVertex>& out);

// Appends the two triangles of a whole rectangle.
void AppendRect(const Rect& rect, const Rect& uvRect, glm::vec4 color, std::vector<SpriteVertex>& out);

} // namespace Engine::UI
