#pragma once
// Something a canvas draws in its RectTransform's rectangle: images, raw
// images and text. Graphics with RaycastTarget set receive pointer hits.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/RectLayout.h"

namespace Engine::UI
{

class RectTransform;

// How a graphic's triangles are drawn.
struct GraphicBatchKey
{
    TextureHandle Texture = 0;
    bool DistanceField = false;
    float DistanceBias = 0.f;
    bool operator==(const GraphicBatchKey&) const = default;
};

class Graphic : public Component
{
public:
    glm::vec4 Color{1.f};
    bool RaycastTarget = true;

    // Set by a Selectable's colour transition; multiplies Color.
    glm::vec4 Tint() const { return tint; }
    void SetTint(glm::vec4 value) { tint = value; }
    glm::vec4 DrawColor() const { return Color * tint; }

    RectTransform* GetRectTransform() const;

    // Appends triangles in local units for `rect` (the RectTransform's).
    virtual void PopulateMesh(const Rect& rect, std::vector<SpriteVertex>& out) = 0;
    virtual GraphicBatchKey BatchKey() = 0;

    void Visit(FieldVisitor& v) override;

private:
    glm::vec4 tint{1.f};
};

} // namespace Engine::UI
