/*
 * Computes rectangle placement, child-to-parent matrices and the canvas scale from plain values,
 * with no stored state.
 */
#include "engine/ui/RectLayout.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace Engine::UI
{

RectPlacement PlaceRect(const Rect& parent, const RectLayoutInput& in)
{
    glm::vec2 parentSize = parent.Size();
    glm::vec2 anchorMin = parent.Min + parentSize * in.AnchorMin;
    glm::vec2 anchorMax = parent.Min + parentSize * in.AnchorMax;
    // Anchors 0 and 1 in a parent 400 wide with SizeDelta -40 give a width of 360; with pivot 0.5
    // the local rectangle runs from -180 to 180.
    glm::vec2 size = (anchorMax - anchorMin) + in.SizeDelta;
    RectPlacement p;
    p.PivotPosition = anchorMin + (anchorMax - anchorMin) * in.Pivot + in.AnchoredPosition;
    p.LocalRect.Min = -size * in.Pivot;
    p.LocalRect.Max = p.LocalRect.Min + size;
    return p;
}

glm::mat4 LocalToParentMatrix(glm::vec2 pivotPosition, float rotationDegrees, glm::vec2 scale)
{
    glm::mat4 m = glm::translate(glm::mat4(1.f), glm::vec3(pivotPosition, 0.f));
    if (rotationDegrees != 0.f)
        m = glm::rotate(m, glm::radians(rotationDegrees), glm::vec3(0.f, 0.f, 1.f));
    if (scale != glm::vec2(1.f))
        m = glm::scale(m, glm::vec3(scale, 1.f));
    return m;
}

float ScaleWithScreenSize(glm::vec2 screen, glm::vec2 reference, float match)
{
    // A size of zero or less has no usable logarithm, so the scale falls back to 1.
    if (screen.x <= 0.f || screen.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f)
        return 1.f;
    match = std::clamp(match, 0.f, 1.f);
    float logWidth = std::log2(screen.x / reference.x);
    float logHeight = std::log2(screen.y / reference.y);
    // Width ratio 2, height ratio 1 and match 0.5 give 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

} // namespace Engine::UI
