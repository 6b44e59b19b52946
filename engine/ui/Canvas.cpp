/*
 * Lays out a canvas's tree of transforms, walks its graphics and orders the canvases for drawing.
 * UpdateLayout() works out the scale and root rectangle, then LayoutNode passes a rectangle and a
 * to-screen matrix down from parent to child, storing the results in each RectTransform.
 * ForEachGraphic() walks the same tree through WalkNode, handing each enabled graphic to the
 * visitor with the clip in force. Both skip inactive children together with everything below them.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ComponentList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace Engine::UI
{
namespace
{

// Uses the axis-aligned bounds of the four corners, so a rotated mask clips to its bounding box,
// not to its exact outline.
ClipRect Intersect(const ClipRect& clip, const RectTransform& rt)
{
    auto corners = rt.ScreenCorners();
    Rect r{corners[0], corners[0]};
    for (auto c : corners)
    {
        r.Min = glm::min(r.Min, c);
        r.Max = glm::max(r.Max, c);
    }
    if (clip.Active)
    {
        r.Min = glm::max(r.Min, clip.Pixels.Min);
        // The outer max keeps the rectangle from inverting when the two do not overlap: x 10..20
        // against a clip of 30..80 gives 30..30, which is empty.
        r.Max = glm::max(r.Min, glm::min(r.Max, clip.Pixels.Max));
    }
    return {true, r};
}

// A node without a RectTransform passes its parent's rectangle and matrix on unchanged, so its
// children are laid out as if it were not there.
void LayoutNode(Transform& node, const Rect& parentRect, const glm::mat4& parentToScreen)
{
    auto* rt = node.GetComponent<RectTransform>();
    Rect rect = parentRect;
    glm::mat4 toScreen = parentToScreen;
    if (rt)
    {
        RectPlacement p = PlaceRect(parentRect, rt->LayoutInput());
        glm::vec3 scale = node.LocalScale();
        // The local matrix is applied first, then the parent's. Only the z rotation and the x and
        // y scale take part.
        toScreen = parentToScreen *
                   LocalToParentMatrix(p.PivotPosition, node.LocalEulerAngles().z, glm::vec2(scale));
        rect = p.LocalRect;
        rt->SetLayoutResult(rect, toScreen);
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
    {
        Transform* child = node.GetChild(i);
        if (child->GetGameObject()->ActiveSelf())
            LayoutNode(*child, rect, toScreen);
    }
}

// `clip` is a copy, so a mask narrows it for this node's descendants and not for its siblings.
// Nodes come before their children, in child order.
void WalkNode(Transform& node, ClipRect clip, Canvas::GraphicVisitor visitor, void* context)
{
    auto* rt = node.GetComponent<RectTransform>();
    if (rt)
    {
        for (const auto& c : node.GetGameObject()->Components())
        {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g && g->IsActiveAndEnabled())
                visitor(context, *g, *rt, clip);
        }
        // Applied after the node's own graphics were visited, so a mask does not clip the graphics
        // beside it on the same object.
        if (auto* mask = node.GetComponent<RectMask2D>(); mask && mask->IsActiveAndEnabled())
            clip = Intersect(clip, *rt);
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
    {
        Transform* child = node.GetChild(i);
        if (child->GetGameObject()->ActiveSelf())
            WalkNode(*child, clip, visitor, context);
    }
}

// One shared vector, refilled by every Sorted() call; the reference returned earlier then shows
// the new content.
std::vector<Canvas*>& SortedCanvases()
{
    static std::vector<Canvas*> sorted;
    return sorted;
}

} // namespace

float CanvasScaler::ComputeScale(glm::vec2 screen) const
{
    // A zero or negative ScaleFactor counts as 1.
    if (UiScaleMode == ScaleMode::ConstantPixelSize)
        return ScaleFactor > 0.f ? ScaleFactor : 1.f;
    return ScaleWithScreenSize(screen, ReferenceResolution, MatchWidthOrHeight);
}

void CanvasScaler::Visit(FieldVisitor& v)
{
    v.Field("uiScaleMode", UiScaleMode);
    v.Field("referenceResolution", ReferenceResolution);
    v.Field("matchWidthOrHeight", MatchWidthOrHeight);
    v.Field("scaleFactor", ScaleFactor);
}

void Canvas::UpdateLayout()
{
    glm::vec2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    auto* scaler = GetComponent<CanvasScaler>();
    scale = scaler && scaler->IsActiveAndEnabled() ? scaler->ComputeScale(screen) : 1.f;
    // Guards the division below and keeps the matrix from collapsing or mirroring the canvas.
    if (scale <= 0.f)
        scale = 1.f;
    // A 1920x1080 screen at scale 2 gives a size of 960x540, so the rectangle spans -480..480 by
    // -270..270. The matrix below scales first and then shifts by half the screen, taking the
    // corner (480, 270) to (1920, 1080).
    size = screen / scale;
    // The canvas rectangle covers the screen, pivot in the middle.
    Rect rect{-size * 0.5f, size * 0.5f};
    glm::mat4 toScreen = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(screen * 0.5f, 0.f)),
                                    glm::vec3(scale, scale, 1.f));
    Transform& root = *GetTransform();
    // The root gets the canvas rectangle directly; its own placement input is not used.
    if (auto* rt = root.GetComponent<RectTransform>())
        rt->SetLayoutResult(rect, toScreen);
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
    {
        Transform* child = root.GetChild(i);
        if (child->GetGameObject()->ActiveSelf())
            LayoutNode(*child, rect, toScreen);
    }
}

void Canvas::ForEachGraphic(GraphicVisitor visitor, void* context)
{
    WalkNode(*GetTransform(), ClipRect{}, visitor, context);
}

const std::vector<Canvas*>& Canvas::Sorted()
{
    auto& sorted = SortedCanvases();
    const auto& all = ComponentList<Canvas>::All();
    // Sorting and erasing work on a copy, which leaves the component list itself untouched.
    sorted.assign(all.begin(), all.end());
    InsertionSort(sorted, [](const Canvas* a, const Canvas* b) { return a->SortOrder < b->SortOrder; });
    // A canvas nested under another canvas is drawn as part of the outer one.
    std::erase_if(sorted,
                  [](const Canvas* c)
                  {
                      // Looks at every ancestor, not just the parent. A disabled outer canvas does
                      // not count, so a canvas nested under it stays in the list.
                      for (Transform* p = c->GetTransform()->Parent(); p; p = p->Parent())
                          if (auto* outer = p->GetComponent<Canvas>(); outer && outer->IsActiveAndEnabled())
                              return true;
                      return false;
                  });
    return sorted;
}

void Canvas::Visit(FieldVisitor& v)
{
    v.Field("sortingOrder", SortOrder);
}

void Canvas::OnEnable()
{
    // Sorted() draws on this list, so a canvas takes part from here until OnDisable() removes it.
    ComponentList<Canvas>::Add(this);
}

void Canvas::OnDisable()
{
    ComponentList<Canvas>::Remove(this);
}

} // namespace Engine::UI
