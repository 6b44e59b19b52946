#pragma once
// UI text: font, size, colour, alignment inside the rectangle, word wrap,
// and the rich-text colour tags. UTF-8, Japanese included (fallback face).
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI
{

class Text : public Graphic
{
public:
    const std::string& GetText() const { return text; }
    void SetText(std::string value);
    const std::string& FontName() const { return fontName; }
    void SetFontName(std::string value);
    float FontSize() const { return fontSize; }
    void SetFontSize(float value);
    TextAnchor Alignment() const { return alignment; }
    void SetAlignment(TextAnchor value);
    bool SupportRichText() const { return richText; }
    void SetSupportRichText(bool value);
    bool Wrap() const { return wrap; }
    void SetWrap(bool value);
    bool Bold() const { return bold; }
    void SetBold(bool value);

    // Extent of the laid-out text in local units (after the last layout).
    glm::vec2 PreferredSize();

    Font* GetFont();
    void PopulateMesh(const Rect& rect, std::vector<SpriteVertex>& out) override;
    GraphicBatchKey BatchKey() override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Text"; }

private:
    void Rebuild(const Rect& rect);
    // Sets a field the layout depends on; a new value marks the layout for rebuilding.
    template <class V> void SetLayoutField(V& field, V value)
    {
        dirty |= value != field;
        field = value;
    }

    std::string text;
    std::string fontName = FontLibrary::DefaultFont;
    float fontSize = 28.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    bool bold = false;
    std::shared_ptr<Font> font;
    bool fontFailed = false;
    // Cached layout: rebuilt only when something it depends on changes.
    bool dirty = true;
    Rect builtRect;
    glm::vec4 builtColor{-1.f};
    std::vector<SpriteVertex> quads;
    glm::vec2 laidOutSize{0.f};
};

} // namespace Engine::UI
