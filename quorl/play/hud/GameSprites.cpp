#include "quorl/play/hud/GameSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Texture2D.h"

namespace Quorl::Game::UI
{
namespace
{

// Signed distances in texture units (0..1 across the width), negative inside.
float Circle(glm::vec2 p, glm::vec2 c, float r)
{
    return glm::length(p - c) - r;
}

float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r)
{
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - r;
}

float Box(glm::vec2 p, glm::vec2 lo, glm::vec2 hi, float r)
{
    const glm::vec2 c = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f - glm::vec2(r);
    const glm::vec2 d = glm::abs(p - c) - half;
    return glm::length(glm::max(d, glm::vec2(0.f))) + std::min(std::max(d.x, d.y), 0.f) - r;
}

// A triangle's signed distance (exact outside, approximate inside: enough for edges).
float Triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    auto edge = [&p](glm::vec2 e0, glm::vec2 e1)
    {
        const glm::vec2 e = e1 - e0, n = glm::normalize(glm::vec2(e.y, -e.x));
        return glm::dot(p - e0, n);
    };
    // Counter-clockwise corners: every edge distance negative inside.
    return std::max({edge(a, b), edge(b, c), edge(c, a)});
}

// A white picture whose alpha follows `shape`; where `outline` > 0 the band
// just inside the edge is drawn at `outlineShade` grey.
std::shared_ptr<Engine::Texture2D> Draw(const char* name, int width, int height,
                                        const std::function<float(glm::vec2)>& shape, float outline = 0.f,
                                        float outlineShade = 0.3f)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 255);
    const float pixel = 1.f / static_cast<float>(width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const glm::vec2 p{(static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel};
            const float d = shape(p);
            const float alpha = std::clamp(0.5f - d / pixel, 0.f, 1.f);
            const std::size_t i = static_cast<std::size_t>((y * width + x) * 4);
            if (outline > 0.f)
            {
                // 1 deep inside, outlineShade in the band, blended over one pixel.
                const float inner = std::clamp(0.5f - (d + outline) / pixel, 0.f, 1.f);
                const auto shade =
                    static_cast<std::uint8_t>((outlineShade + (1.f - outlineShade) * inner) * 255.f);
                pixels[i] = pixels[i + 1] = pixels[i + 2] = shade;
            }
            pixels[i + 3] = static_cast<std::uint8_t>(alpha * 255.f);
        }
    auto texture = std::make_shared<Engine::Texture2D>();
    texture->SetPixels(width, height, std::move(pixels));
    texture->SetSmooth(true);
    texture->SetName(name);
    return texture;
}

float Arrow(glm::vec2 p)
{
    // 96 × 256 picture: the width is 1, the height 2.667.
    const float top = 256.f / 96.f - 0.03f;
    const float shaft = Box(p, {0.3f, 0.03f}, {0.7f, top - 0.8f}, 0.12f);
    const float head = Triangle(p, {0.03f, top - 0.95f}, {0.97f, top - 0.95f}, {0.5f, top});
    return std::min(shaft, head);
}

float Hand(glm::vec2 p)
{
    // 160 × 200 picture: the width is 1, the height 1.25; the fingertip is near the top.
    float d = Capsule(p, {0.40f, 0.62f}, {0.40f, 1.12f}, 0.085f);        // index finger
    d = std::min(d, Box(p, {0.30f, 0.12f}, {0.86f, 0.70f}, 0.14f));      // palm
    d = std::min(d, Capsule(p, {0.55f, 0.66f}, {0.55f, 0.74f}, 0.075f)); // folded fingers
    d = std::min(d, Capsule(p, {0.69f, 0.62f}, {0.69f, 0.70f}, 0.072f));
    d = std::min(d, Capsule(p, {0.81f, 0.56f}, {0.81f, 0.62f}, 0.065f));
    d = std::min(d, Capsule(p, {0.33f, 0.38f}, {0.13f, 0.58f}, 0.075f)); // thumb
    return d;
}

float Restart(glm::vec2 p)
{
    const glm::vec2 c{0.5f, 0.5f};
    const float r = 0.3f, thickness = 0.055f;
    const glm::vec2 q = p - c;
    // The ring, open over the top right.
    const float angle = std::atan2(q.y, q.x) * 180.f / std::numbers::pi_v<float>;
    float ring = std::abs(glm::length(q) - r) - thickness;
    if (angle > 30.f && angle < 80.f)
        ring = std::max(ring, 0.04f);
    // The head at the gap's start, pointing along the ring (clockwise).
    const float a = 80.f * std::numbers::pi_v<float> / 180.f;
    const glm::vec2 at = c + r * glm::vec2(std::cos(a), std::sin(a));
    const glm::vec2 along{std::sin(a), -std::cos(a)}, out{std::cos(a), std::sin(a)};
    const float head = Triangle(p, at + out * 0.16f, at - out * 0.16f, at + along * 0.17f);
    return std::min(ring, head);
}

} // namespace

void RegisterGameSprites()
{
    static const bool registered = []
    {
        // Drawn when a screen first shows them, not at start-up.
        using Engine::TextureLibrary;
        TextureLibrary::AddMade(
            DiscSprite,
            [] {
                return Draw(DiscSprite, 128, 128, [](glm::vec2 p) { return Circle(p, {0.5f, 0.5f}, 0.48f); });
            });
        TextureLibrary::AddMade(ArrowSprite, [] { return Draw(ArrowSprite, 96, 256, Arrow); });
        TextureLibrary::AddMade(HandSprite, [] { return Draw(HandSprite, 160, 200, Hand, 0.035f, 0.25f); });
        TextureLibrary::AddMade(RestartSprite, [] { return Draw(RestartSprite, 128, 128, Restart); });
        return true;
    }();
    (void)registered;
}

} // namespace Quorl::Game::UI
