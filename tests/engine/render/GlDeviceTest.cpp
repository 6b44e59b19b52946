/*
 * Exercises the OpenGL device through a real window: one test draws a sphere and reads its pixels
 * back, the other follows glyphs from layout to the atlas texture. Both open the window before
 * they make the device, because OpenGL calls need a current context. The device sits in the global
 * Graphics slot, so both tests empty the slot at their end, while the window is still open.
 */
#include <cstdlib>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Mesh.h"
#include "engine/window/Window.h"

TEST(GlDevice, DrawsAMeshOverTheClearColourAndReadsItBack)
{
    // The final 0 keeps a driver already set in the environment; offscreen is just the default
    // that lets the test run without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    auto window = Engine::Window::Open({}, &error);
    ASSERT_TRUE(window) << error;
    Engine::Graphics::SetDevice(Engine::MakeGlDevice());
    auto& d = Engine::Graphics::Device();
    // The driver's renderer string, taken when the device was made.
    EXPECT_FALSE(d.RendererName().empty());
    EXPECT_NE(d.RendererName(), d.Name());
    auto size = window->DrawableSize();
    auto mesh = d.CreateMesh(Engine::Primitive(Engine::PrimitiveType::Sphere));
    d.BeginFrame(size.x, size.y);
    glm::vec4 blue{0, 0, 1, 1};
    d.SetViewport(0, 0, size.x, size.y);
    d.Clear(&blue, true);
    Engine::MeshDraw draw;
    draw.Mesh = mesh;
    draw.BaseColor = {1, 0, 0, 1};
    draw.Unlit = true;
    // Maps x and y from -1 to 1 onto the whole window, so the origin lands on the centre pixel and
    // the corners show the clear colour.
    draw.ViewProjection = glm::ortho(-1.f, 1.f, -1.f, 1.f, -5.f, 5.f);
    d.Draw(draw);
    int w, h;
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(d.ReadPixels(w, h, px));
    // Four bytes a pixel in rows of w pixels: with w = 640, pixel (2, 2) starts at byte (2 * 640 +
    // 2) * 4 = 5128.
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(at(w / 2, h / 2)[0], 255);
    EXPECT_EQ(at(2, 2)[2], 255);
    Engine::Graphics::SetDevice(nullptr);
}

// Laying text out only places glyphs; their distance fields are drawn when
// the atlas goes to a device that draws pixels, and never headless.
TEST(GlDevice, FontGlyphsAreRasterisedOnlyForADrawingDevice)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto path = Engine::FontLibrary::FindFontFile(Engine::FontLibrary::DefaultFont);
    ASSERT_TRUE(path);
    std::string error;
    auto font = Engine::Font::Load({*path}, &error);
    ASSERT_TRUE(font) << error;
    for (char32_t c : std::u32string_view(U"Ag "))
        font->GetGlyph(c);
    EXPECT_TRUE(font->GetGlyph('A').Visible);
    EXPECT_FALSE(font->GetGlyph(' ').Visible) << "a space has no field";
    // A and g wait; asking for A again in the check above adds no second entry.
    EXPECT_EQ(font->PendingGlyphCount(), 2u);
    EXPECT_NE(font->AtlasHandle(), 0u); // the null device
    EXPECT_EQ(font->PendingGlyphCount(), 2u) << "nothing is rasterised for a device that draws nothing";

    auto window = Engine::Window::Open({}, &error);
    ASSERT_TRUE(window) << error;
    Engine::Graphics::SetDevice(Engine::MakeGlDevice());
    // The same font now meets a different device, and this call draws the two fields that were
    // still waiting.
    EXPECT_NE(font->AtlasHandle(), 0u);
    EXPECT_EQ(font->PendingGlyphCount(), 0u);
    font->GetGlyph('Q');
    EXPECT_EQ(font->PendingGlyphCount(), 1u);
    font->AtlasHandle(); // uploads only the changed rows
    EXPECT_EQ(font->PendingGlyphCount(), 0u);
    font.reset(); // frees its texture on the live device
    Engine::Graphics::SetDevice(nullptr);
}
