/*
 * Turns coloured text runs into glyph triangles in two passes. The first decodes the runs into one
 * flat item list, gives the items pen positions and cuts the list into lines; the second aligns
 * those lines in the box and appends six vertices per visible glyph. Placement needs the line
 * widths and the line count, so vertices are written only once breaking is done. The working lists
 * are per thread and keep their storage between calls.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

#include "engine/render/Utf8.h"

namespace Engine
{
namespace
{

struct Item
{
    char32_t CodePoint;
    glm::vec4 Color;
    float X = 0.f; // pen position within its line
};

bool BreaksAnywhere(char32_t cp)
{
    // CJK scripts wrap between any two characters.
    return (cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

} // namespace

TextLayoutResult LayoutText(Font& font, std::span<const TextRun> runs, const TextLayoutSettings& s,
                            std::vector<SpriteVertex>& out)
{
    // Decode into items and break into lines.
    thread_local std::vector<Item> items;
    thread_local std::vector<std::pair<std::size_t, std::size_t>> lines; // [begin, end) into items
    thread_local std::vector<float> lineWidths;
    items.clear();
    lines.clear();
    lineWidths.clear();
    // Runs are joined into one sequence, so wrapping and kerning work across a colour change as if
    // it were not there.
    for (const auto& run : runs)
        for (std::size_t pos = 0; pos < run.Text.size();)
            items.push_back({Utf8::Next(run.Text, pos), run.Color});

    float boxWidth = s.BoxMax.x - s.BoxMin.x;
    // A box without width cannot wrap, so only '\n' breaks lines then, whatever s.Wrap says.
    bool wrap = s.Wrap && boxWidth > 0.f;
    std::size_t lineStart = 0;
    float pen = 0.f;
    std::size_t lastBreak = SIZE_MAX; // index after which the line may break
    char32_t prev = 0;
    // Closes the line [lineStart, end) and starts the next at `next`; items between the two, a
    // newline or skipped spaces, belong to no line. Spaces don't count towards the width, so
    // trailing ones don't shift centred or right-aligned text. The caller must reset `pen` itself.
    auto finishLine = [&](std::size_t end, std::size_t next)
    {
        float width = 0.f;
        for (std::size_t i = lineStart; i < end; ++i)
            if (items[i].CodePoint != ' ')
                width = std::max(width, items[i].X + font.GetGlyph(items[i].CodePoint).Advance * s.FontSize);
        lines.emplace_back(lineStart, end);
        lineWidths.push_back(width);
        lineStart = next;
        lastBreak = SIZE_MAX;
        prev = 0;
    };
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        char32_t cp = items[i].CodePoint;
        if (cp == '\n')
        {
            finishLine(i, i + 1);
            pen = 0.f;
            continue;
        }
        const Glyph& g = font.GetGlyph(cp);
        if (prev)
            pen += font.Kerning(prev, cp) * s.FontSize;
        float advance = g.Advance * s.FontSize;
        // A space may overhang the box and never starts a wrap. Requiring i > lineStart leaves at
        // least one item on each wrapped line, so a box narrower than a glyph still makes
        // progress.
        if (wrap && pen + advance > boxWidth && i > lineStart && cp != ' ')
        {
            // Without a usable break point the word is cut before item i. Example with "ab cd",
            // advances of 10, no kerning and a box of 45: 'd' would end at 50, lastBreak is 2 (the
            // space), so the line is [0, 2), `next` is 3, 'c' moves to X 0 and 'd' lands at 10.
            std::size_t breakAt = (lastBreak != SIZE_MAX && lastBreak > lineStart) ? lastBreak : i;
            std::size_t next = breakAt;
            while (next < items.size() && items[next].CodePoint == ' ')
                ++next;
            finishLine(breakAt, next);
            // Re-position the carried-over items on the new line.
            pen = 0.f;
            for (std::size_t j = next; j < i; ++j)
            {
                items[j].X = pen;
                pen += font.GetGlyph(items[j].CodePoint).Advance * s.FontSize;
            }
        }
        items[i].X = pen;
        pen += advance;
        prev = cp;
        // A break at a space ends the line before it, while a CJK character stays on its line and
        // the break falls after it.
        if (cp == ' ')
            lastBreak = i;
        else if (BreaksAnywhere(cp))
            lastBreak = i + 1;
    }
    // Closes the last line even when it is empty, so empty text counts as one line and a final
    // '\n' adds one.
    finishLine(items.size(), items.size());

    float lineHeight = font.LineHeight() * s.FontSize * s.LineSpacing;
    float blockHeight = lineHeight * static_cast<float>(lines.size());
    // Relies on the declaration order of TextAnchor: MiddleRight is 5, which gives column 2 and
    // row 1.
    int col = static_cast<int>(s.Alignment) % 3; // 0 left, 1 centre, 2 right
    int row = static_cast<int>(s.Alignment) / 3; // 0 upper, 1 middle, 2 lower
    // y points up and `top` is the upper edge of the block. Middle row with a box from 0 to 100
    // and a block 40 high: top is 70 and the text spans 70 down to 30.
    float top = row == 0   ? s.BoxMax.y
                : row == 1 ? (s.BoxMin.y + s.BoxMax.y + blockHeight) / 2.f
                           : s.BoxMin.y + blockHeight;
    if (s.BoxMax.y <= s.BoxMin.y)
        top = row == 0 ? s.BoxMin.y : row == 1 ? s.BoxMin.y + blockHeight / 2.f : s.BoxMin.y + blockHeight;

    TextLayoutResult result;
    result.Lines = static_cast<int>(lines.size());
    result.Size.y = blockHeight;
    for (std::size_t l = 0; l < lines.size(); ++l)
    {
        float width = lineWidths[l];
        result.Size.x = std::max(result.Size.x, width);
        float left = col == 0   ? s.BoxMin.x
                     : col == 1 ? (s.BoxMin.x + s.BoxMax.x - width) / 2.f
                                : s.BoxMax.x - width;
        if (s.BoxMax.x <= s.BoxMin.x)
            left = col == 0 ? s.BoxMin.x : col == 1 ? s.BoxMin.x - width / 2.f : s.BoxMin.x - width;
        float baseline = top - static_cast<float>(l) * lineHeight - font.Ascent() * s.FontSize;
        for (std::size_t i = lines[l].first; i < lines[l].second; ++i)
        {
            const Glyph& g = font.GetGlyph(items[i].CodePoint);
            // Glyphs without an image need no quad; their advance is already part of the X of the
            // items after them.
            if (!g.Visible)
                continue;
            glm::vec2 tl{left + items[i].X + g.Offset.x * s.FontSize, baseline + g.Offset.y * s.FontSize};
            // The height is subtracted because y points up while the quad is built from its
            // top-left corner.
            glm::vec2 br = tl + glm::vec2(g.Size.x, -g.Size.y) * s.FontSize;
            glm::vec4 c = items[i].Color;
            SpriteVertex v0{{tl.x, tl.y, 0.f}, {g.UvMin.x, g.UvMin.y}, c};
            SpriteVertex v1{{br.x, tl.y, 0.f}, {g.UvMax.x, g.UvMin.y}, c};
            SpriteVertex v2{{br.x, br.y, 0.f}, {g.UvMax.x, g.UvMax.y}, c};
            SpriteVertex v3{{tl.x, br.y, 0.f}, {g.UvMin.x, g.UvMax.y}, c};
            out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
        }
    }
    return result;
}

} // namespace Engine
