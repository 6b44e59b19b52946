/*
 * Keeps a label's text, font and glyph quads, and rebuilds the quads lazily. Setters and Visit
 * only mark the label dirty; the next LocalQuads call fetches the font through GetFont and lays
 * the text out again. While enabled, the component is listed in ComponentList<TextMesh>.
 */
#include "engine/render/TextMesh.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ComponentList.h"

namespace Engine
{

void TextMesh::SetText(std::string value)
{
    if (value != text)
        dirty = true;
    text = std::move(value);
}

void TextMesh::SetFontName(std::string value)
{
    if (value != fontName)
    {
        // A new name deserves a fresh attempt, so the earlier failure is forgotten along with the
        // old font.
        font.reset();
        fontFailed = false;
        dirty = true;
    }
    fontName = std::move(value);
}

void TextMesh::SetFontSize(float value)
{
    if (value != fontSize)
        dirty = true;
    fontSize = value;
}

void TextMesh::SetAlignment(TextAnchor value)
{
    if (value != alignment)
        dirty = true;
    alignment = value;
}

Font* TextMesh::GetFont()
{
    // fontFailed stops a missing font from being looked up and logged again on every call;
    // SetFontName with another name or Visit clears it.
    if (!font && !fontFailed)
    {
        std::string error;
        font = FontLibrary::Get(fontName, &error);
        if (!font)
        {
            fontFailed = true;
            Log::Error("TextMesh on '{}': {}", GetGameObject() ? GetGameObject()->Name() : "?", error);
        }
    }
    return font.get();
}

const std::vector<SpriteVertex>& TextMesh::LocalQuads()
{
    // Color is a public field with no setter to mark the change, so it is compared with the colour
    // baked into the quads.
    if (dirty || builtColor != Color)
    {
        quads.clear();
        if (Font* f = GetFont())
        {
            TextRun run{text, Color};
            // The box stays empty, so the text is aligned around the label's origin and isn't
            // wrapped.
            TextLayoutSettings s;
            s.FontSize = fontSize;
            s.Alignment = alignment;
            LayoutText(*f, std::span<const TextRun>(&run, 1), s, quads);
        }
        // Cleared even when there is no font: the quads then stay empty until something changes.
        dirty = false;
        builtColor = Color;
    }
    return quads;
}

float TextMesh::ScreenGrowth(glm::vec3 origin, const glm::mat4& viewProjection, int viewportHeight)
{
    if (MinPixelHeight <= 0.f || viewportHeight <= 0)
        return 1.f;
    const float em = fontSize * GetTransform()->LossyScale().y;
    const glm::vec4 clip = viewProjection * glm::vec4(origin, 1.f);
    // A point at or behind the camera plane has no usable projected size, and the division below
    // needs a positive w.
    if (clip.w <= 1e-4f || em <= 0.f)
        return 1.f;
    // The projection's vertical scale is the length of the matrix's second
    // row (the view's rows are unit length): a span `em` tall at this depth
    // covers em × that / w of the half viewport.
    const glm::vec3 row{viewProjection[0][1], viewProjection[1][1], viewProjection[2][1]};
    // With em 0.5, row length 2, w 10 and a viewport of 1000 pixels this is 50 pixels; a
    // MinPixelHeight of 100 then gives a growth of 2.
    const float pixels = em * glm::length(row) / clip.w * 0.5f * static_cast<float>(viewportHeight);
    return pixels >= MinPixelHeight ? 1.f : MinPixelHeight / std::max(pixels, 1e-3f);
}

void TextMesh::Visit(FieldVisitor& v)
{
    v.Field("text", text);
    v.Field("font", fontName);
    v.Field("fontSize", fontSize);
    v.Field("alignment", alignment);
    v.Field("color", Color);
    v.Field("bold", Bold);
    v.Field("faceCamera", FaceCamera);
    v.Field("offset", Offset);
    v.Field("cameraOffset", CameraOffset);
    v.Field("outlineWidth", OutlineWidth);
    v.Field("outlineColor", OutlineColor);
    v.Field("minPixelHeight", MinPixelHeight);
    // The visitor gets the fields themselves and may write them without the setters, so both the
    // quads and the font are treated as stale.
    dirty = true;
    font.reset();
    fontFailed = false;
}

void TextMesh::OnEnable()
{
    ComponentList<TextMesh>::Add(this);
}

void TextMesh::OnDisable()
{
    ComponentList<TextMesh>::Remove(this);
}

} // namespace Engine
