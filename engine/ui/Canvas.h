#pragma once
// A screen-space canvas: the root of a UI tree covering the screen. Its
// scaler maps the reference resolution onto the window; canvases draw in
// ascending SortOrder, later ones on top, and the topmost gets pointer hits.
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectLayout.h"

namespace Engine::UI
{

class Graphic;
class RectTransform;

enum class ScaleMode
{
    ConstantPixelSize,
    ScaleWithScreenSize,
};

// Lives beside the Canvas.
class CanvasScaler : public Component
{
public:
    ScaleMode UiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 ReferenceResolution{750.f, 1334.f};
    float MatchWidthOrHeight = 0.f;
    float ScaleFactor = 1.f; // ConstantPixelSize

    float ComputeScale(glm::vec2 screenSize) const;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "CanvasScaler"; }
};

// Children of a RectMask2D are clipped to its rectangle (scroll views).
class RectMask2D : public Component
{
public:
    const char* TypeName() const override { return "RectMask2D"; }
};

// A clip rectangle in screen pixels; an empty optional means none.
struct ClipRect
{
    bool Active = false;
    Rect Pixels;
};

class Canvas : public Component
{
public:
    int SortOrder = 0;

    // Screen pixels per canvas unit.
    float ScaleFactor() const { return scale; }
    // The canvas size in canvas units.
    glm::vec2 Size() const { return size; }

    // Lays out every RectTransform below the canvas for the current screen.
    void UpdateLayout();

    // Visits the active, enabled graphics in draw order, with their layout.
    using GraphicVisitor = void (*)(void* context, Graphic& graphic, RectTransform& rect,
                                    const ClipRect& clip);
    void ForEachGraphic(GraphicVisitor visitor, void* context);

    // Enabled canvases in ascending sort order (stable by enabling order).
    static const std::vector<Canvas*>& Sorted();

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Canvas"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float scale = 1.f;
    glm::vec2 size{0.f};
};

} // namespace Engine::UI
