/*
 * Lays text out into cached quads and hands them to the UI pass. Setters that affect the layout
 * mark it dirty, and PopulateMesh rebuilds when it is dirty or when the rectangle or draw colour
 * differs from the last build. The font is looked up by name on first use and kept until the name
 * changes or Visit runs.
 */
#include "engine/ui/Text.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"

namespace Engine::UI
{

void Text::SetText(std::string value)
{
    // The comparison has to come before the move, which leaves value unspecified.
    if (value != text)
        dirty = true;
    text = std::move(value);
}

void Text::SetFontName(std::string value)
{
    if (value != fontName)
    {
        font.reset();
        // A failed lookup blocks further attempts, so a new name must clear the flag.
        fontFailed = false;
        dirty = true;
    }
    fontName = std::move(value);
}

void Text::SetFontSize(float value)
{
    SetLayoutField(fontSize, value);
}

void Text::SetAlignment(TextAnchor value)
{
    SetLayoutField(alignment, value);
}

void Text::SetSupportRichText(bool value)
{
    SetLayoutField(richText, value);
}

void Text::SetWrap(bool value)
{
    SetLayoutField(wrap, value);
}

void Text::SetBold(bool value)
{
    // Bold only feeds the distance bias in BatchKey, so the cached quads stay valid.
    bold = value;
}

Font* Text::GetFont()
{
    // Remembering the failure avoids a new lookup and a new log entry each time the text is drawn.
    if (!font && !fontFailed)
    {
        std::string error;
        font = FontLibrary::Get(fontName, &error);
        if (!font)
        {
            fontFailed = true;
            Log::Error("Text on '{}': {}", GetGameObject() ? GetGameObject()->Name() : "?", error);
        }
    }
    return font.get();
}

void Text::Rebuild(const Rect& rect)
{
    quads.clear();
    laidOutSize = {0.f, 0.f};
    Font* f = GetFont();
    if (f && !text.empty())
    {
        TextLayoutSettings s;
        s.FontSize = fontSize;
        s.Alignment = alignment;
        s.BoxMin = rect.Min;
        s.BoxMax = rect.Max;
        s.Wrap = wrap;
        glm::vec4 color = DrawColor();
        TextLayoutResult result;
        // Text without '<' can't contain a tag, so it skips the parser.
        if (richText && text.find('<') != std::string::npos)
        {
            auto runs = ParseRichText(text, color);
            std::vector<TextRun> styled;
            styled.reserve(runs.size());
            // Only text and colour of a run are passed on; its Bold and Italic flags have no
            // effect here.
            for (const auto& r : runs)
                styled.push_back({r.Text, r.Color});
            result = LayoutText(*f, styled, s, quads);
        }
        else
        {
            TextRun run{text, color};
            result = LayoutText(*f, std::span<const TextRun>(&run, 1), s, quads);
        }
        laidOutSize = result.Size;
    }
    dirty = false;
    builtRect = rect;
    // The inputs are recorded even when there was no font or no text, so an empty result counts as
    // built and isn't rebuilt every frame.
    builtColor = DrawColor();
}

glm::vec2 Text::PreferredSize()
{
    // A dirty text without a RectTransform has no box to lay out in, so the previous size is
    // returned.
    if (dirty)
        if (auto* rt = GetRectTransform())
            Rebuild(rt->GetRect());
    return laidOutSize;
}

void Text::PopulateMesh(const Rect& rect, std::vector<SpriteVertex>& out)
{
    if (dirty || !(builtRect == rect) || builtColor != DrawColor())
        Rebuild(rect);
    out.insert(out.end(), quads.begin(), quads.end());
}

GraphicBatchKey Text::BatchKey()
{
    Font* f = GetFont();
    return {f ? f->AtlasHandle() : 0, true, bold ? 0.06f : 0.f};
}

void Text::Visit(FieldVisitor& v)
{
    Graphic::Visit(v);
    v.Field("text", text);
    v.Field("font", fontName);
    v.Field("fontSize", fontSize);
    v.Field("alignment", alignment);
    v.Field("supportRichText", richText);
    v.Field("wrap", wrap);
    v.Field("bold", bold);
    dirty = true;
    // Drops the font and marks the layout dirty on every visit, because fontName and the other
    // fields are handed to the visitor above without passing through the setters.
    font.reset();
    fontFailed = false;
}

} // namespace Engine::UI
