#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/core/GameArea.h"
#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/window/Window.h"

// A window on SDL's offscreen driver with the GL device in place.
std::unique_ptr<Engine::Window> OpenGlWindow(std::string& error)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = Engine::Window::Open({}, &error);
    if (window)
        Engine::Graphics::SetDevice(Engine::MakeGlDevice());
    return window;
}

// A frame over the whole target, cleared to `colour`.
void StartFrame(Engine::GraphicsDevice& d, glm::ivec2 size, const glm::vec4& colour)
{
    d.BeginFrame(size.x, size.y);
    d.SetViewport(0, 0, size.x, size.y);
    d.Clear(&colour, true);
}

TEST(GlDevice, DrawsAMeshOverTheClearColourAndReadsItBack)
{
    std::string error;
    auto window = OpenGlWindow(error);
    ASSERT_TRUE(window) << error;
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
    draw.ViewProjection = glm::ortho(-1.f, 1.f, -1.f, 1.f, -5.f, 5.f);
    d.Draw(draw);
    int w, h;
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(d.ReadPixels(w, h, px));
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(at(w / 2, h / 2)[0], 255);
    EXPECT_EQ(at(2, 2)[2], 255);
    Engine::Graphics::SetDevice(nullptr);
}

// A landscape window shows a portrait game in a centred column: the camera
// draws only there and the bars beside it stay plain black, however the
// camera's viewport is set within the game's area.
TEST(GlDevice, ALetterboxedFrameDrawsTheCameraOnlyInTheCentredColumn)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Engine::WindowOptions options;
    options.Width = 800;
    options.Height = 600;
    options.HighDpi = false;
    auto window = Engine::Window::Open(options, &error);
    ASSERT_TRUE(window) << error;
    Engine::Graphics::SetDevice(Engine::MakeGlDevice());
    Engine::Testing::FrameRunner runner;
    const auto size = window->DrawableSize();
    Engine::Graphics::SetTargetSize(size.x, size.y);
    Engine::GameArea::SetWidestAspect(9.f / 16.f);
    const glm::ivec4 area = Engine::GameArea::Rect();
    ASSERT_LT(area.z, size.x);
    auto* camera = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
    camera->BackgroundColor = {0.f, 1.f, 0.f, 1.f};
    // The right half of the game's area, not of the window.
    camera->ViewportRect = {0.5f, 0.f, 0.5f, 1.f};
    Engine::RenderPipeline::RenderScene();
    int w, h;
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(Engine::Graphics::Device().ReadPixels(w, h, px));
    auto green = [&](int x) { return px[(static_cast<size_t>(h / 2) * w + x) * 4 + 1] == 255; };
    const int middle = area.x + area.z / 2;
    EXPECT_FALSE(green(2)) << "left bar";
    EXPECT_FALSE(green(middle - 2)) << "left half of the area, outside the camera's viewport";
    EXPECT_TRUE(green(middle + 2));
    EXPECT_TRUE(green(area.x + area.z - 2)) << "the area's right edge";
    EXPECT_FALSE(green(area.x + area.z + 1)) << "right bar";
    EXPECT_FALSE(green(w - 2)) << "right bar";
    EXPECT_EQ(camera->Aspect(), 0.5f * static_cast<float>(area.z) / static_cast<float>(area.w))
        << "the projection follows the area's shape, not the window's";
    Engine::GameArea::SetWidestAspect(0.f);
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
    EXPECT_EQ(font->PendingGlyphCount(), 2u);
    EXPECT_NE(font->AtlasHandle(), 0u); // the null device
    EXPECT_EQ(font->PendingGlyphCount(), 2u) << "nothing is rasterised for a device that draws nothing";

    auto window = Engine::Window::Open({}, &error);
    ASSERT_TRUE(window) << error;
    Engine::Graphics::SetDevice(Engine::MakeGlDevice());
    EXPECT_NE(font->AtlasHandle(), 0u);
    EXPECT_EQ(font->PendingGlyphCount(), 0u);
    font->GetGlyph('Q');
    EXPECT_EQ(font->PendingGlyphCount(), 1u);
    font->AtlasHandle(); // uploads only the changed rows
    EXPECT_EQ(font->PendingGlyphCount(), 0u);
    font.reset(); // frees its texture on the live device
    Engine::Graphics::SetDevice(nullptr);
}

// An alpha texture keeps one byte a pixel and is read as white with that
// alpha: sprites drawn with it blend like an RGBA texture of white pixels.
TEST(GlDevice, AlphaTexturesReadAsWhiteWithTheirAlpha)
{
    std::string error;
    auto window = OpenGlWindow(error);
    ASSERT_TRUE(window) << error;
    auto& d = Engine::Graphics::Device();
    const auto size = window->DrawableSize();
    const std::uint8_t alpha = 64;
    const auto texture = d.CreateAlphaTexture(1, 1, &alpha, false);
    const Engine::SpriteVertex a{{-1, -1, 0}, {0, 0}, glm::vec4(1)}, b{{1, -1, 0}, {1, 0}, glm::vec4(1)},
        c{{1, 1, 0}, {1, 1}, glm::vec4(1)}, e{{-1, 1, 0}, {0, 1}, glm::vec4(1)};
    const std::vector<Engine::SpriteVertex> quad{a, b, c, a, c, e};
    for (const std::uint8_t value : {std::uint8_t{64}, std::uint8_t{200}})
    {
        SCOPED_TRACE(static_cast<int>(value));
        d.UpdateTexture(texture, 0, 0, 1, 1, &value);
        StartFrame(d, size, {0, 0, 0, 1});
        Engine::SpriteDraw draw;
        draw.Vertices = quad;
        draw.Texture = texture;
        d.Draw(draw);
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        ASSERT_TRUE(d.ReadPixels(w, h, px));
        const std::uint8_t* centre = &px[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(centre[channel], value, 2) << "white at alpha " << static_cast<int>(value);
        d.EndFrame();
    }
    d.DestroyTexture(texture);
    Engine::Graphics::SetDevice(nullptr);
}

// A frame that draws exactly what the frame before drew is only presented
// again, with the same pixels; any change of a draw, of a texture or a
// picture drawn into by other means draws it anew.
TEST(GlDevice, AFrameLikeTheLastIsPresentedAgainAndAnyChangeDrawsAnew)
{
    std::string error;
    auto window = OpenGlWindow(error);
    ASSERT_TRUE(window) << error;
    auto& d = Engine::Graphics::Device();
    if (d.Samples() == 0)
    {
        Engine::Graphics::SetDevice(nullptr);
        GTEST_SKIP() << "frames are kept only in the multisampled target, which this driver refused";
    }
    const auto size = window->DrawableSize();
    const auto mesh = d.CreateMesh(Engine::Primitive(Engine::PrimitiveType::Sphere));
    const std::uint8_t white[4] = {255, 255, 255, 255};
    const auto texture = d.CreateTexture(1, 1, white, false, false);
    struct Frame
    {
        const char* what;
        glm::vec4 color;
        bool changeTexture = false;
        bool drawnOverByOthers = false; // after the frame's draws, before its end
        bool reused;
    };
    const Frame frames[] = {
        {"first", {1, 0, 0, 1}, false, false, false},
        {"the same", {1, 0, 0, 1}, false, false, true},
        {"the same again", {1, 0, 0, 1}, false, false, true},
        {"another colour", {0, 1, 0, 1}, false, false, false},
        {"a texture changed between", {0, 1, 0, 1}, true, false, false},
        {"drawn over by others", {0, 1, 0, 1}, false, true, false},
        {"after others drew over the last", {0, 1, 0, 1}, false, false, false},
    };
    for (const Frame& f : frames)
    {
        if (f.changeTexture)
            d.UpdateTexture(texture, 0, 0, 1, 1, white);
        const std::uint64_t before = d.ReusedFrames();
        StartFrame(d, size, {0, 0, 1, 1});
        Engine::MeshDraw draw;
        draw.Mesh = mesh;
        draw.Texture = texture;
        draw.BaseColor = f.color;
        draw.Unlit = true;
        draw.ViewProjection = glm::ortho(-1.f, 1.f, -1.f, 1.f, -5.f, 5.f);
        d.Draw(draw);
        EXPECT_EQ(d.Stats().DrawCalls, 1) << f.what;
        if (f.drawnOverByOthers)
        {
            d.Flush();
            glClearColor(1.f, 1.f, 0.f, 1.f); // another drawer's whole-frame yellow
            glClear(GL_COLOR_BUFFER_BIT);
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        ASSERT_TRUE(d.ReadPixels(w, h, px)) << f.what;
        EXPECT_EQ(d.ReusedFrames() - before, f.reused ? 1u : 0u) << f.what;
        const std::uint8_t* centre = &px[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
        const std::uint8_t* corner = &px[(static_cast<std::size_t>(2) * w + 2) * 4];
        if (f.drawnOverByOthers)
            EXPECT_EQ(centre[2], 0) << f.what << ": the other drawer's yellow";
        else
        {
            EXPECT_EQ(centre[0], f.color.r * 255) << f.what;
            EXPECT_EQ(centre[1], f.color.g * 255) << f.what;
            EXPECT_EQ(corner[2], 255) << f.what;
        }
    }
    Engine::Graphics::SetDevice(nullptr);
}
