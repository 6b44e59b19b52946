#pragma once
// Text drawn in the 3D scene (the numbers on the balls): laid out around the
// transform's position, facing the camera or along the transform.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

namespace Engine
{

class TextMesh : public Component
{
public:
    const std::string& Text() const { return text; }
    void SetText(std::string value);
    const std::string& FontName() const { return fontName; }
    void SetFontName(std::string value);
    float FontSize() const { return fontSize; } // em height in world units
    void SetFontSize(float value);
    TextAnchor Alignment() const { return alignment; }
    void SetAlignment(TextAnchor value);

    glm::vec4 Color{1.f};
    bool Bold = true;
    // True: turned to face the camera each frame; false: lies in the
    // transform's XY plane, readable from its -z side.
    bool FaceCamera = true;
    // World-space offset of the label from the transform's position.
    glm::vec3 Offset{0.f};
    // Moves the label this far towards the camera, so a number on a ball
    // stays in front of the ball's surface from any view angle.
    float CameraOffset = 0.f;
    // A ring around the glyphs in OutlineColor, OutlineWidth distance units
    // wide (0: none; see SpriteDraw::OutlineWidth).
    float OutlineWidth = 0.f;
    glm::vec4 OutlineColor{0.f, 0.f, 0.f, 1.f};
    // The em height on screen is kept at least this many pixels: a far
    // label grows until it stays readable (0: drawn at its world size).
    float MinPixelHeight = 0.f;
    // How much the label is scaled when drawn at `origin` through
    // `viewProjection` on a viewport `viewportHeight` pixels high, so its em
    // covers MinPixelHeight pixels (1: its world size is enough).
    float ScreenGrowth(glm::vec3 origin, const glm::mat4& viewProjection, int viewportHeight);

    // The font (loaded on first use); nullptr with the error logged once.
    Font* GetFont();
    // Glyph quads in label space (x right, y up), refreshed when text or font change.
    const std::vector<SpriteVertex>& LocalQuads();

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "TextMesh"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string text;
    std::string fontName = FontLibrary::DefaultBoldFont;
    float fontSize = 0.5f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    std::shared_ptr<Font> font;
    bool fontFailed = false;
    bool dirty = true;
    glm::vec4 builtColor{-1.f};
    std::vector<SpriteVertex> quads;
};

} // namespace Engine
