#pragma once
// Layout math of UI rectangles: where a RectTransform's rectangle lies in its
// parent from anchors, pivot, anchored position and size delta, the 2D
// transform from local space to the parent (scale and rotation about the
// screen axis), and the canvas scale factor for a reference resolution.
#include <glm/glm.hpp>

namespace Engine::UI
{

struct Rect
{
    glm::vec2 Min{0.f};
    glm::vec2 Max{0.f};

    glm::vec2 Size() const { return Max - Min; }
    glm::vec2 Center() const { return (Min + Max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= Min.x && p.y >= Min.y && p.x <= Max.x && p.y <= Max.y; }
    bool operator==(const Rect&) const = default;
};

struct RectLayoutInput
{
    glm::vec2 AnchorMin{0.5f};
    glm::vec2 AnchorMax{0.5f};
    glm::vec2 Pivot{0.5f};
    glm::vec2 AnchoredPosition{0.f};
    glm::vec2 SizeDelta{100.f};
};

struct RectPlacement
{
    glm::vec2 PivotPosition{0.f}; // the pivot in the parent's local space
    Rect LocalRect;               // the rectangle around its own pivot
};

// `parentRect` is the parent's rectangle in the parent's local space.
RectPlacement PlaceRect(const Rect& parentRect, const RectLayoutInput& input);

// Child-to-parent transform: translate to the pivot position, rotate by
// `rotationDegrees` (counter-clockwise on screen), scale.
glm::mat4 LocalToParentMatrix(glm::vec2 pivotPosition, float rotationDegrees, glm::vec2 scale);

// The canvas scaler's factor: ScaleWithScreenSize blends the width and
// height ratios logarithmically by `matchWidthOrHeight` (0 width, 1 height).
float ScaleWithScreenSize(glm::vec2 screenSize, glm::vec2 referenceResolution, float matchWidthOrHeight);

} // namespace Engine::UI
