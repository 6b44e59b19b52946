/*
 * Keeps the anchor-based layout input of a UI rectangle and answers geometry questions from the
 * last layout result. The setters and StretchToParent change only the input; rect and toScreen
 * keep their old values until SetLayoutResult stores new ones, so corners and hit tests don't
 * reflect an edit before the next layout.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"

namespace Engine::UI
{

void RectTransform::StretchToParent()
{
    input.AnchorMin = {0.f, 0.f};
    input.AnchorMax = {1.f, 1.f};
    input.AnchoredPosition = {0.f, 0.f};
    input.SizeDelta = {0.f, 0.f};
}

std::array<glm::vec2, 4> RectTransform::ScreenCorners() const
{
    auto p = [&](float x, float y) { return glm::vec2(toScreen * glm::vec4(x, y, 0.f, 1.f)); };
    return {p(rect.Min.x, rect.Min.y), p(rect.Min.x, rect.Max.y), p(rect.Max.x, rect.Max.y),
            p(rect.Max.x, rect.Min.y)};
}

bool RectTransform::ScreenPointToLocal(glm::vec2 screen, glm::vec2& local) const
{
    // 2D affine part of the matrix.
    float a = toScreen[0][0], b = toScreen[0][1], c = toScreen[1][0], d = toScreen[1][1];
    float det = a * d - b * c;
    // A scale of 0 on one axis flattens the matrix and leaves no inverse; local is then not
    // written.
    if (std::abs(det) < 1e-12f)
        return false;
    glm::vec2 q = screen - glm::vec2(toScreen[3]);
    // With scale 2 and translation (10, 20), screen (30, 60) gives q = (20, 40), det = 4 and local
    // (10, 20).
    local = {(d * q.x - c * q.y) / det, (-b * q.x + a * q.y) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const
{
    glm::vec2 local;
    return ScreenPointToLocal(screen, local) && rect.Contains(local);
}

void RectTransform::SetLayoutResult(const Rect& localRect, const glm::mat4& localToScreen)
{
    rect = localRect;
    toScreen = localToScreen;
}

void RectTransform::Visit(FieldVisitor& v)
{
    v.Field("anchorMin", input.AnchorMin);
    v.Field("anchorMax", input.AnchorMax);
    v.Field("pivot", input.Pivot);
    v.Field("anchoredPosition", input.AnchoredPosition);
    v.Field("sizeDelta", input.SizeDelta);
}

} // namespace Engine::UI
