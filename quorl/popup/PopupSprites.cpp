/*
 * Computes the popup shapes pixel by pixel and registers a maker function for each under its
 * sprite name. The maker draws the texture and names it when the library calls it.
 */
#include "quorl/popup/PopupSprites.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"

namespace Quorl::Common
{
namespace
{

// A white rounded rectangle with an anti-aliased edge of about one pixel.
std::shared_ptr<Engine::Texture2D> RoundedRect(int width, int height, float radius)
{
    // All four channels start at 255 and the loop changes only alpha, so the colour stays white
    // even in transparent corners.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // The clamp finds the nearest point of the inner rectangle, inset by the radius. The
            // radius must not exceed half of either side, or the clamp's bounds would cross.
            const float cx = std::clamp(px, radius, static_cast<float>(width) - radius);
            const float cy = std::clamp(py, radius, static_cast<float>(height) - radius);
            const float distance = std::hypot(px - cx, py - cy);
            // With radius 24, the pixel halfway down the left edge is 23.5 away and gets alpha 1;
            // the corner pixel is about 33.2 away and gets 0.
            const float alpha = std::clamp(radius - distance + 0.5f, 0.f, 1.f);
            pixels[static_cast<std::size_t>((y * width + x) * 4 + 3)] =
                static_cast<std::uint8_t>(alpha * 255.f);
        }
    auto texture = std::make_shared<Engine::Texture2D>();
    texture->SetPixels(width, height, std::move(pixels));
    texture->SetSmooth(true);
    return texture;
}

} // namespace

void RegisterPopupSprites()
{
    // The static's initialiser runs once, which makes later calls do nothing.
    static const bool registered = []
    {
        // Drawn when a popup first shows them, not at start-up.
        auto made = [](const char* name, int width, int height, float radius)
        {
            // The maker runs later and captures the name as a bare pointer, so names must outlive
            // it, as the string constants passed below do.
            Engine::TextureLibrary::AddMade(name,
                                            [=]
                                            {
                                                auto texture = RoundedRect(width, height, radius);
                                                texture->SetName(name);
                                                return texture;
                                            });
        };
        made(RoundedPanelSprite, 310, 210, 24.f);
        // The radius is half the height, so the short ends become full half circles.
        made(RoundedButtonSprite, 240, 100, 50.f);
        return true;
    }();
    (void)registered;
}

} // namespace Quorl::Common
