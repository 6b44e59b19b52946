#include "engine/render/TextMesh.h"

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
    if (dirty || builtColor != Color)
    {
        quads.clear();
        if (Font* f = GetFont())
        {
            TextRun run{text, Color};
            TextLayoutSettings s;
            s.FontSize = fontSize;
            s.Alignment = alignment;
            LayoutText(*f, std::span<const TextRun>(&run, 1), s, quads);
        }
        dirty = false;
        builtColor = Color;
    }
    return quads;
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
