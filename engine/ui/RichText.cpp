/*
 * Turns tagged UI text into a flat list of styled runs, and colour names or hex codes into RGBA
 * values. ParseRichText scans from one '<' to the next and keeps a stack of open tags; each piece
 * of plain text takes its style from that stack at the moment it is appended. ParseColor serves
 * the colour tags and can also be called alone. Input that isn't understood is kept as literal
 * text, never dropped, and no error is reported.
 */
#include "engine/ui/RichText.h"

#include <array>
#include <cctype>
#include <charconv>

namespace Engine::UI
{
namespace
{

struct NamedColor
{
    std::string_view Name;
    glm::vec4 Color;
};

constexpr std::array<NamedColor, 22> NamedColors{{
    {"aqua", {0.f, 1.f, 1.f, 1.f}},
    {"black", {0.f, 0.f, 0.f, 1.f}},
    {"blue", {0.f, 0.f, 1.f, 1.f}},
    {"brown", {0.647f, 0.165f, 0.165f, 1.f}},
    {"cyan", {0.f, 1.f, 1.f, 1.f}},
    {"darkblue", {0.f, 0.f, 0.627f, 1.f}},
    {"fuchsia", {1.f, 0.f, 1.f, 1.f}},
    {"green", {0.f, 0.502f, 0.f, 1.f}},
    {"grey", {0.502f, 0.502f, 0.502f, 1.f}},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1.f}},
    {"lime", {0.f, 1.f, 0.f, 1.f}},
    {"magenta", {1.f, 0.f, 1.f, 1.f}},
    {"maroon", {0.502f, 0.f, 0.f, 1.f}},
    {"navy", {0.f, 0.f, 0.502f, 1.f}},
    {"olive", {0.502f, 0.502f, 0.f, 1.f}},
    {"orange", {1.f, 0.647f, 0.f, 1.f}},
    {"purple", {0.502f, 0.f, 0.502f, 1.f}},
    {"red", {1.f, 0.f, 0.f, 1.f}},
    {"silver", {0.753f, 0.753f, 0.753f, 1.f}},
    {"teal", {0.f, 0.502f, 0.502f, 1.f}},
    {"white", {1.f, 1.f, 1.f, 1.f}},
    {"yellow", {1.f, 0.922f, 0.016f, 1.f}},
}};

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Reads hex digits, and succeeds only if the whole string is consumed: "1g" gives nullopt rather
// than 1, and so does an empty string.
std::optional<int> Hex(std::string_view digits)
{
    int value = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || p != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::string_view Unquote(std::string_view v)
{
    // The size check keeps a lone quote character from being taken as both the opening and the
    // closing quote.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

enum class TagKind
{
    Color,
    Bold,
    Italic,
    Size,
};

} // namespace

std::optional<glm::vec4> ParseColor(std::string_view value)
{
    value = Unquote(value);
    if (!value.empty() && value.front() == '#')
    {
        std::string_view d = value.substr(1);
        if (d.size() == 3 || d.size() == 4)
        {
            // Starting at 1 leaves alpha opaque when only three digits are given.
            glm::vec4 c{1.f};
            for (std::size_t i = 0; i < d.size(); ++i)
            {
                auto v = Hex(d.substr(i, 1));
                if (!v)
                    return std::nullopt;
                // Multiplying by 17 repeats the digit, so "#f80" means the same as "#ff8800": f
                // becomes 255 and 8 becomes 136.
                c[static_cast<int>(i)] = static_cast<float>(*v * 17) / 255.f;
            }
            return c;
        }
        if (d.size() == 6 || d.size() == 8)
        {
            glm::vec4 c{1.f};
            // Two digits per channel: eight digits fill all four channels, six leave alpha at 1.
            for (std::size_t i = 0; i * 2 < d.size(); ++i)
            {
                auto v = Hex(d.substr(i * 2, 2));
                if (!v)
                    return std::nullopt;
                c[static_cast<int>(i)] = static_cast<float>(*v) / 255.f;
            }
            return c;
        }
        return std::nullopt;
    }
    for (const auto& named : NamedColors)
        if (EqualsIgnoreCase(named.Name, value))
            return named.Color;
    return std::nullopt;
}

std::vector<RichTextRun> ParseRichText(std::string_view text, glm::vec4 baseColor)
{
    // One tag that is still open. Color has a meaning only for the Color kind.
    struct Open
    {
        TagKind Kind;
        glm::vec4 Color;
    };
    std::vector<Open> stack;
    std::vector<RichTextRun> runs;
    // Computes the style from the base colour and the open tags. The stack is walked from the
    // outermost tag inwards, so the innermost colour wins; Size entries change nothing.
    auto current = [&]
    {
        RichTextRun style;
        style.Color = baseColor;
        for (const auto& o : stack)
        {
            if (o.Kind == TagKind::Color)
                style.Color = o.Color;
            else if (o.Kind == TagKind::Bold)
                style.Bold = true;
            else if (o.Kind == TagKind::Italic)
                style.Italic = true;
        }
        return style;
    };
    auto append = [&](std::string_view piece)
    {
        if (piece.empty())
            return;
        RichTextRun style = current();
        // Neighbouring pieces of equal style are merged, so literal '<' characters don't split the
        // text: "a<b" is appended as two pieces but ends up as one run.
        if (!runs.empty() && runs.back().Color == style.Color && runs.back().Bold == style.Bold &&
            runs.back().Italic == style.Italic)
        {
            runs.back().Text += piece;
            return;
        }
        style.Text = std::string(piece);
        runs.push_back(std::move(style));
    };
    // Closes the innermost open tag of `kind`; false when none is open.
    auto close = [&](TagKind kind)
    {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (it->Kind == kind)
            {
                // A reverse iterator's base() points one element past it, so next(it).base() is
                // the forward iterator to the same element. Erasing from the middle lets tags
                // overlap: after "<b><i></b>" italic is still open.
                stack.erase(std::next(it).base());
                return true;
            }
        return false;
    };

    std::size_t pos = 0;
    while (pos < text.size())
    {
        std::size_t lt = text.find('<', pos);
        if (lt == std::string_view::npos)
        {
            append(text.substr(pos));
            break;
        }
        append(text.substr(pos, lt - pos));
        std::size_t gt = text.find('>', lt + 1);
        std::size_t nextLt = text.find('<', lt + 1);
        // Another '<' before the closing '>' means this one starts no tag. Only that character is
        // emitted and the scan resumes right behind it, so in "1 < 2 <b>x</b>" the bold tag is
        // still recognised.
        if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt))
        {
            append(text.substr(lt, 1));
            pos = lt + 1;
            continue;
        }
        std::string_view tag = text.substr(lt + 1, gt - lt - 1);
        bool handled = false;
        if (tag.starts_with("color=") || tag.starts_with("color ="))
        {
            // An unknown colour leaves handled false, so the tag stays visible as text. Its later
            // "</color>" then closes an outer colour if one is open, otherwise it is literal too.
            if (auto c = ParseColor(tag.substr(tag.find('=') + 1)))
            {
                stack.push_back({TagKind::Color, *c});
                handled = true;
            }
        }
        else if (tag.starts_with("size="))
        {
            // The number isn't read. The entry exists so that a matching "</size>" finds something
            // to close and is removed as well.
            stack.push_back({TagKind::Size, {}});
            handled = true;
        }
        else if (tag == "b")
        {
            stack.push_back({TagKind::Bold, {}});
            handled = true;
        }
        else if (tag == "i")
        {
            stack.push_back({TagKind::Italic, {}});
            handled = true;
        }
        else if (tag == "/color")
            handled = close(TagKind::Color);
        else if (tag == "/b")
            handled = close(TagKind::Bold);
        else if (tag == "/i")
            handled = close(TagKind::Italic);
        else if (tag == "/size")
            handled = close(TagKind::Size);
        if (handled)
            pos = gt + 1;
        else
        {
            // Emits just the '<'; the rest of the rejected tag is picked up as plain text by the
            // next pass. Since pos moves forward in every branch, the loop ends.
            append(text.substr(lt, 1));
            pos = lt + 1;
        }
    }
    return runs;
}

} // namespace Engine::UI
