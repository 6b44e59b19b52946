#pragma once
// Rich-text tags of UI text: <color=name|#RGB|#RRGGBB|#RRGGBBAA>…</color>
// (nested), and <b>, <i>, <size=N> which are accepted and removed. A tag
// that is malformed or never opened stays as literal text; an unclosed
// colour runs to the end.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace Engine::UI
{

struct RichTextRun
{
    std::string Text;
    glm::vec4 Color{1.f};
    bool Bold = false;
    bool Italic = false;
};

std::vector<RichTextRun> ParseRichText(std::string_view text, glm::vec4 baseColor);

// "red", "#ff0000", "#f00", "#ff000080" → colour; nullopt if not a colour.
std::optional<glm::vec4> ParseColor(std::string_view value);

} // namespace Engine::UI
