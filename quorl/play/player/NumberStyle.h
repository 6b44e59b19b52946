#pragma once
// How a ball's number is drawn so it reads on every ball and at any distance:
// the number's colour from the ball table, a ring of the opposite lightness
// around the digits (dark behind light digits, light behind dark ones), and
// a floor on its size on screen for balls far down the green.
#include <glm/glm.hpp>

namespace Engine
{
class TextMesh;
}

namespace Quorl::Game::Player
{

struct NumberStyle
{
    // Ring width in distance-field units (about 2 atlas pixels).
    static constexpr float OutlineWidth = 0.22f;
    // Em height floor in screen pixels: the digits of the bold font stand
    // about 0.73 em, so they are at least 14 pixels tall.
    static constexpr float MinPixelHeight = 20.f;

    // The ring's colour for digits of `numberColor`.
    static glm::vec4 OutlineColor(glm::vec4 numberColor);
    // Colour, ring and size floor on the label.
    static void Apply(Engine::TextMesh& label, glm::vec4 numberColor);

    // WCAG relative luminance of a colour (components 0 to 1, sRGB).
    static float Luminance(glm::vec3 color);
    // WCAG contrast ratio of two colours, 1 to 21.
    static float Contrast(glm::vec3 a, glm::vec3 b);
};

} // namespace Quorl::Game::Player
