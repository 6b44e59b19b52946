/*
 * Chooses a label's ring colour from the luminance of its digits and writes it to the label with
 * the fixed width and size floor.
 */
#include "quorl/play/player/NumberStyle.h"

#include <algorithm>
#include <cmath>

#include "engine/render/TextMesh.h"

namespace Quorl::Game::Player
{

float NumberStyle::Luminance(glm::vec3 c)
{
    auto linear = [](float v)
    {
        // Clamping first keeps out-of-range components from pushing the luminance outside 0 to 1.
        v = std::clamp(v, 0.f, 1.f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float NumberStyle::Contrast(glm::vec3 a, glm::vec3 b)
{
    // The order of the arguments does not matter; black and white give 1.05 / 0.05 = 21.
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

glm::vec4 NumberStyle::OutlineColor(glm::vec4 numberColor)
{
    // Light digits get a deep brown ring, dark digits a cream one.
    return Luminance(glm::vec3(numberColor)) > 0.35f ? glm::vec4(0.16f, 0.08f, 0.03f, 1.f)
                                                     : glm::vec4(1.f, 0.98f, 0.93f, 1.f);
}

void NumberStyle::Apply(Engine::TextMesh& label, glm::vec4 numberColor)
{
    label.Color = numberColor;
    label.OutlineColor = OutlineColor(numberColor);
    label.OutlineWidth = OutlineWidth;
    label.MinPixelHeight = MinPixelHeight;
}

} // namespace Quorl::Game::Player
