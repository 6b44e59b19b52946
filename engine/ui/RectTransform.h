#pragma once
// The UI rectangle of a GameObject under a Canvas: anchors in the parent's
// rectangle, pivot, anchored position and size delta. Scale and rotation
// about the screen axis come from the Transform (local scale x/y, local
// euler z). The canvas lays rectangles out before raycasts and drawing.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectLayout.h"

namespace Engine::UI
{

class RectTransform : public Component
{
public:
    glm::vec2 AnchorMin() const { return input.AnchorMin; }
    void SetAnchorMin(glm::vec2 v) { input.AnchorMin = v; }
    glm::vec2 AnchorMax() const { return input.AnchorMax; }
    void SetAnchorMax(glm::vec2 v) { input.AnchorMax = v; }
    glm::vec2 Pivot() const { return input.Pivot; }
    void SetPivot(glm::vec2 v) { input.Pivot = v; }
    glm::vec2 AnchoredPosition() const { return input.AnchoredPosition; }
    void SetAnchoredPosition(glm::vec2 v) { input.AnchoredPosition = v; }
    glm::vec2 SizeDelta() const { return input.SizeDelta; }
    void SetSizeDelta(glm::vec2 v) { input.SizeDelta = v; }
    const RectLayoutInput& LayoutInput() const { return input; }

    // Stretches over the whole parent (anchors 0..1, no size delta).
    void StretchToParent();

    // Results of the last layout: the rectangle around the pivot in local
    // units, the local-to-screen-pixels matrix, and the screen corners
    // (bottom left, top left, top right, bottom right).
    const Rect& GetRect() const { return rect; }
    const glm::mat4& LocalToScreenMatrix() const { return toScreen; }
    std::array<glm::vec2, 4> ScreenCorners() const;
    // A screen point (pixels, origin bottom left) in local units; false when degenerate.
    bool ScreenPointToLocal(glm::vec2 screen, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 screen) const;

    // Used by the canvas layout.
    void SetLayoutResult(const Rect& localRect, const glm::mat4& localToScreen);

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "RectTransform"; }

private:
    RectLayoutInput input;
    Rect rect;
    glm::mat4 toScreen{1.f};
};

} // namespace Engine::UI
