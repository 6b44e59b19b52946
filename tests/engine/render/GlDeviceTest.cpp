/*
 * Draws small scenes through the GL device on an offscreen SDL window and judges them by the
 * pixels read back and by the device's counters. The window comes first, since the device works in
 * its GL context; the device is then installed in Engine::Graphics, where the render pipeline and
 * the fonts find it. Tests end by setting a null device while the window still exists. The last
 * two cover frames the device keeps: one expects an unchanged frame to be presented again, the
 * other compares partly redrawn frames, pixel by pixel, with a second device's whole redraws.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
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
#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/window/Window.h"

// A window on SDL's offscreen driver with the GL device in place.
std::unique_ptr<Engine::Window> OpenGlWindow(std::string& error)
{
    // The final 0 keeps a driver already named in the environment, so a run can pick another one
    // from outside. The variable has to be set before the window starts SDL's video.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = Engine::Window::Open({}, &error);
    // Without a window there is no GL context to make a device in, so on failure the current
    // device stays in place and the caller gets null, with the reason in error.
    if (window)
        Engine::Graphics::SetDevice(Engine::MakeGlDevice());
    return window;
}

// A frame over the whole target, cleared to `colour`.
void StartFrame(Engine::GraphicsDevice& d, glm::ivec2 size, const glm::vec4& colour)
{
    // The viewport and the clear belong to the frame begun here, so BeginFrame has to come first.
    // Tests that compare frames start them all this way, so that two frames differ only in what is
    // passed in and drawn afterwards.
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
    // Unlit takes shading out of the result, so the pixel under the ball can be expected at
    // exactly 255 red.
    draw.Unlit = true;
    // The range -1 to 1 on both axes fills the target, so a ball about the origin covers the
    // centre pixel and leaves the corner at (2, 2) to the clear colour.
    draw.ViewProjection = glm::ortho(-1.f, 1.f, -1.f, 1.f, -5.f, 5.f);
    d.Draw(draw);
    int w, h;
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(d.ReadPixels(w, h, px));
    // Pixels lie row by row with four bytes each: in a target 800 wide, (2, 2) starts at byte (2 *
    // 800 + 2) * 4 = 6408. The cast makes the product a size_t.
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_EQ(at(w / 2, h / 2)[0], 255);
    EXPECT_EQ(at(2, 2)[2], 255);
    // The device goes while the window and its GL context are still alive; the window is a local
    // and is destroyed only when the test returns.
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
    // In an 800 by 600 window an aspect of 9/16 allows 600 * 9 / 16 = 337.5 columns, which leaves
    // a bar of about 231 columns on each side.
    Engine::GameArea::SetWidestAspect(9.f / 16.f);
    const glm::ivec4 area = Engine::GameArea::Rect();
    // The checks below mean something only if there are bars, so an area as wide as the window
    // ends the test here.
    ASSERT_LT(area.z, size.x);
    auto* camera = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
    camera->BackgroundColor = {0.f, 1.f, 0.f, 1.f};
    // The right half of the game's area, not of the window.
    camera->ViewportRect = {0.5f, 0.f, 0.5f, 1.f};
    Engine::RenderPipeline::RenderScene();
    int w, h;
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(Engine::Graphics::Device().ReadPixels(w, h, px));
    // Looks at the green byte, offset 1, on the middle row. The camera's background is the only
    // green in the scene, so 255 marks the columns the camera cleared.
    auto green = [&](int x) { return px[(static_cast<size_t>(h / 2) * w + x) * 4 + 1] == 255; };
    // The viewport starts halfway across the area, so this column is the border between untouched
    // and cleared pixels. Sampling two pixels to either side keeps rounding of that border out of
    // the result.
    const int middle = area.x + area.z / 2;
    EXPECT_FALSE(green(2)) << "left bar";
    EXPECT_FALSE(green(middle - 2)) << "left half of the area, outside the camera's viewport";
    EXPECT_TRUE(green(middle + 2));
    EXPECT_TRUE(green(area.x + area.z - 2)) << "the area's right edge";
    EXPECT_FALSE(green(area.x + area.z + 1)) << "right bar";
    EXPECT_FALSE(green(w - 2)) << "right bar";
    // The viewport has half the area's width and its full height: about 0.5 * 337.5 / 600 = 0.28.
    // Taken from the window it would be 0.5 * 800 / 600 = 0.67.
    EXPECT_EQ(camera->Aspect(), 0.5f * static_cast<float>(area.z) / static_cast<float>(area.w))
        << "the projection follows the area's shape, not the window's";
    // The widest aspect is set through a static call and would outlast this test, so it is set to
    // 0 before the test ends.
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
    // Three glyphs are placed but only two count as pending below, because the space has nothing
    // to draw.
    for (char32_t c : std::u32string_view(U"Ag "))
        font->GetGlyph(c);
    // Asking for a glyph that is already placed must not queue it again: the count below is still
    // 2 after this second request for 'A'.
    EXPECT_TRUE(font->GetGlyph('A').Visible);
    EXPECT_FALSE(font->GetGlyph(' ').Visible) << "a space has no field";
    EXPECT_EQ(font->PendingGlyphCount(), 2u);
    EXPECT_NE(font->AtlasHandle(), 0u); // the null device
    EXPECT_EQ(font->PendingGlyphCount(), 2u) << "nothing is rasterised for a device that draws nothing";

    // The window and device arrive only now, after the font was laid out, so the same font has to
    // move its atlas from the null device to the GL one.
    auto window = Engine::Window::Open({}, &error);
    ASSERT_TRUE(window) << error;
    Engine::Graphics::SetDevice(Engine::MakeGlDevice());
    // Fetching the handle is what triggers the drawing of the waiting glyphs, so the count must be
    // checked after this call and not before it.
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
    // The first pass of the loop uploads the same 64 again and the second changes it to 200, so
    // both the upload and a later change of value are checked.
    const auto texture = d.CreateAlphaTexture(1, 1, &alpha, false);
    const Engine::SpriteVertex a{{-1, -1, 0}, {0, 0}, glm::vec4(1)}, b{{1, -1, 0}, {1, 0}, glm::vec4(1)},
        c{{1, 1, 0}, {1, 1}, glm::vec4(1)}, e{{-1, 1, 0}, {0, 1}, glm::vec4(1)};
    // Two triangles, a-b-c and a-c-e, share the diagonal from a to c. The draw leaves its matrix
    // at the default, and the corners at -1 and 1 then span the whole target.
    const std::vector<Engine::SpriteVertex> quad{a, b, c, a, c, e};
    for (const std::uint8_t value : {std::uint8_t{64}, std::uint8_t{200}})
    {
        SCOPED_TRACE(static_cast<int>(value));
        d.UpdateTexture(texture, 0, 0, 1, 1, &value);
        // Each pass clears to black again, since the blend result depends on what lies below and
        // the picture of the pass before would add to it.
        StartFrame(d, size, {0, 0, 0, 1});
        Engine::SpriteDraw draw;
        draw.Vertices = quad;
        draw.Texture = texture;
        d.Draw(draw);
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        ASSERT_TRUE(d.ReadPixels(w, h, px));
        const std::uint8_t* centre = &px[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
        // White blended over black gives 255 * alpha, and alpha is value / 255, so each colour
        // channel should come back as the value itself: 64 and then 200. The margin of 2 allows
        // for rounding.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(centre[channel], value, 2) << "white at alpha " << static_cast<int>(value);
        d.EndFrame();
    }
    d.DestroyTexture(texture);
    Engine::Graphics::SetDevice(nullptr);
}

// A window whose GL device keeps its frames in its own multisampled target.
class GlDeviceFrames : public ::testing::Test
{
protected:
    // A fatal failure or a skip in here keeps the test body from running, so the tests can use the
    // window and a multisampled device without checking again.
    void SetUp() override
    {
        std::string error;
        window = OpenGlWindow(error);
        ASSERT_TRUE(window) << error;
        if (Engine::Graphics::Device().Samples() == 0)
            GTEST_SKIP() << "frames are kept only in the multisampled target, which this driver refused";
    }
    // GoogleTest calls this before it destroys the fixture, so the device is released while the
    // window member still holds the GL context. It also runs after a skip.
    void TearDown() override { Engine::Graphics::SetDevice(nullptr); }

    std::unique_ptr<Engine::Window> window;
};

// A frame that draws exactly what the frame before drew is only presented
// again, with the same pixels; any change of a draw, of a texture or a
// picture drawn into by other means draws it anew.
TEST_F(GlDeviceFrames, AFrameLikeTheLastIsPresentedAgainAndAnyChangeDrawsAnew)
{
    auto& d = Engine::Graphics::Device();
    const auto size = window->DrawableSize();
    const auto mesh = d.CreateMesh(Engine::Primitive(Engine::PrimitiveType::Sphere));
    const std::uint8_t white[4] = {255, 255, 255, 255};
    // A single white texel leaves the base colour unchanged, so the texture can take part in the
    // draw without altering the expected pixels.
    const auto texture = d.CreateTexture(1, 1, white, false, false);
    struct Frame
    {
        const char* what;
        glm::vec4 color;
        bool changeTexture = false;
        bool drawnOverByOthers = false; // after the frame's draws, before its end
        bool reused;
    };
    // Each row is judged against the row before it, so the order matters. The last row repeats the
    // draws of its predecessor and still may not be reused, because the kept picture was painted
    // over in between.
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
        // Writes the same white again: neither the draws nor the pixels differ from the last
        // frame, so only the update itself can make the device draw anew.
        if (f.changeTexture)
            d.UpdateTexture(texture, 0, 0, 1, 1, white);
        // The counter runs on across frames, so the test compares its growth over this frame and
        // not its value.
        const std::uint64_t before = d.ReusedFrames();
        StartFrame(d, size, {0, 0, 1, 1});
        Engine::MeshDraw draw;
        draw.Mesh = mesh;
        draw.Texture = texture;
        draw.BaseColor = f.color;
        draw.Unlit = true;
        draw.ViewProjection = glm::ortho(-1.f, 1.f, -1.f, 1.f, -5.f, 5.f);
        d.Draw(draw);
        // Holds for reused frames too: the count covers the draws submitted, whether or not the
        // device goes on to carry them out.
        EXPECT_EQ(d.Stats().DrawCalls, 1) << f.what;
        if (f.drawnOverByOthers)
        {
            // The device may still be holding the draws back. Flushing first puts them into the
            // target, so the raw clear that follows lands on top of them.
            d.Flush();
            glClearColor(1.f, 1.f, 0.f, 1.f); // another drawer's whole-frame yellow
            glClear(GL_COLOR_BUFFER_BIT);
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        ASSERT_TRUE(d.ReadPixels(w, h, px)) << f.what;
        // Checked after ReadPixels, because the device has to settle how the frame is produced
        // before it can hand over its pixels.
        EXPECT_EQ(d.ReusedFrames() - before, f.reused ? 1u : 0u) << f.what;
        const std::uint8_t* centre = &px[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4];
        const std::uint8_t* corner = &px[(static_cast<std::size_t>(2) * w + 2) * 4];
        if (f.drawnOverByOthers)
            EXPECT_EQ(centre[2], 0) << f.what << ": the other drawer's yellow";
        else
        {
            EXPECT_EQ(centre[0], f.color.r * 255) << f.what;
            EXPECT_EQ(centre[1], f.color.g * 255) << f.what;
            // The ball does not reach this corner, so it shows the clear colour and proves that a
            // reused frame kept its background as well.
            EXPECT_EQ(corner[2], 255) << f.what;
        }
    }
}

// Another drawer, as the developer GUI draws: a half-transparent colour
// blended over its box, with GL state of its own (its own scissor).
class BlendedBox
{
public:
    // Needs a current GL context, so an object may be built only after the window is open.
    BlendedBox()
    {
        const char* vs = "layout(location = 0) in vec2 aPosition;\n"
                         "void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }\n";
        const char* fs = "uniform vec4 uColor;\nout vec4 fragColor;\nvoid main() { fragColor = uColor; }\n";
        program = glCreateProgram();
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}})
        {
            const GLuint shader = glCreateShader(type);
            // GL joins the two strings into one source, with the engine's preamble in front of the
            // stage's own code.
            const char* parts[] = {Engine::Gl::ShaderPreamble, source};
            glShaderSource(shader, 2, parts, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            // An attached shader is only marked for deletion here; GL frees it once the program
            // that holds it is deleted.
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        // One triangle from (-1, -1) to (3, -1) and (-1, 3) covers the whole clip square, its long
        // side passing through (1, 1). The scissor in Draw cuts it down to the box.
        const float corners[] = {-1, -1, 3, -1, -1, 3};
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
    }
    // The GL calls need the context too, so an object has to be destroyed before the window is.
    ~BlendedBox()
    {
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }
    // Sets the blend, depth, cull and scissor state it depends on, so it draws alike whatever ran
    // before. Afterwards blending and scissor are off, and depth test and culling stay off.
    void Draw(const Engine::PixelBox& box, glm::vec4 color) const
    {
        glUseProgram(program);
        glUniform4f(glGetUniformLocation(program, "uColor"), color.r, color.g, color.b, color.a);
        glEnable(GL_SCISSOR_TEST);
        // The box holds two corners while GL wants a size: X from 200 to 400 gives a width of 200.
        glScissor(box.X0, box.Y0, box.X1 - box.X0, box.Y1 - box.Y0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // At alpha 0.5 a channel of 0 under an overlay of 1 becomes 0.5, and 0.75 if the box is
        // drawn twice. A partial redraw that fails to restore what lies below therefore shows up
        // in the pixels.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(0);
    }

private:
    GLuint program = 0, vao = 0, vbo = 0;
};

// A frame that changes a few draws redraws only the boxes where they were or
// are, and its pixels are those of the whole frame drawn anew (a second
// device draws every frame whole). A change of camera, viewport or clear
// draws the whole frame.
TEST_F(GlDeviceFrames, AFrameRedrawnWhereItChangedHasThePixelsOfAWholeRedraw)
{
    auto& partial = Engine::Graphics::Device();
    // The reference device works in the same window and context but is never installed in
    // Graphics; the test calls it directly.
    auto whole = Engine::MakeGlDevice();
    const auto size = window->DrawableSize();
    const BlendedBox blended;

    // A frame: a ground quad, lit balls, a blended sprite batch, a sprite
    // scissored to its own rectangle and an overlay drawn by other means.
    struct Frame
    {
        const char* what;
        std::vector<glm::vec2> balls{{-0.5f, 0.f}, {0.f, 0.3f}, {0.5f, -0.4f}};
        float spriteX = -0.6f;
        glm::vec4 overlayColor{1.f, 0.f, 1.f, 0.5f};
        glm::vec4 clearColor{0.2f, 0.4f, 0.9f, 1.f};
        float cameraX = 0.f;
        float groundSize = 1.6f;
        // The expected outcome, not an input: false stands both for a frame drawn whole and for
        // one merely presented again.
        bool redrawnInPart = true;
    };
    // Sends one frame description to either device. Mesh handles come from the device that made
    // them, so each caller passes its own pair.
    auto draw =
        [&](Engine::GraphicsDevice& d, Engine::MeshHandle quad, Engine::MeshHandle ball, const Frame& f)
    {
        StartFrame(d, size, f.clearColor);
        const glm::mat4 viewProjection = glm::ortho(-1.f, 1.f, -1.f, 1.f, -5.f, 5.f) *
                                         glm::translate(glm::mat4(1.f), {-f.cameraX, 0.f, 0.f});
        Engine::MeshDraw ground;
        ground.Mesh = quad;
        ground.Model = glm::scale(glm::mat4(1.f), {f.groundSize, f.groundSize, 1.f});
        ground.ViewProjection = viewProjection;
        ground.BaseColor = {0.3f, 0.8f, 0.3f, 1.f};
        ground.Stripes = true;
        ground.StripeWidth = 0.2f;
        ground.StripeColor = {0.2f, 0.6f, 0.2f, 1.f};
        ground.StripeAxis = {0.f, 1.f, 0.f};
        ground.Light.Direction = {0.f, 0.f, 1.f};
        d.Draw(ground);
        for (glm::vec2 p : f.balls)
        {
            // Starts from the ground's draw so that matrix and light stay the same for both, then
            // replaces what differs.
            Engine::MeshDraw b = ground;
            b.Mesh = ball;
            b.Stripes = false;
            // The scale applies first and the move second, so the ball shrinks about its own
            // centre. Its z of 1 brings it nearer to the viewer than the ground at 0.
            b.Model = glm::scale(glm::translate(glm::mat4(1.f), {p, 1.f}), glm::vec3(0.35f));
            b.BaseColor = {1.f, 0.6f, 0.2f, 1.f};
            b.Glossiness = 0.8f;
            d.Draw(b);
        }
        std::vector<Engine::SpriteVertex> quadVertices;
        // Only the first sprite follows spriteX. The second stays put, so a moved sprite changes a
        // batch that also holds an unmoved one.
        for (glm::vec2 c : {glm::vec2(f.spriteX, 0.6f), glm::vec2(0.4f, 0.7f)})
        {
            const glm::vec4 color{0.9f, 0.1f, 0.3f, 0.5f};
            const Engine::SpriteVertex a{{c.x - 0.1f, c.y - 0.1f, 0.f}, {0, 0}, color};
            const Engine::SpriteVertex b{{c.x + 0.1f, c.y - 0.1f, 0.f}, {1, 0}, color};
            const Engine::SpriteVertex e{{c.x + 0.1f, c.y + 0.1f, 0.f}, {1, 1}, color};
            const Engine::SpriteVertex g{{c.x - 0.1f, c.y + 0.1f, 0.f}, {0, 1}, color};
            quadVertices.insert(quadVertices.end(), {a, b, e, a, e, g});
        }
        Engine::SpriteDraw sprites;
        sprites.Vertices = quadVertices;
        sprites.ViewProjection = viewProjection;
        d.Draw(sprites);
        // Draws the same vertices again, cut to the left half. The sprite around 0.4 lies wholly
        // in the right half and vanishes here, so only the one at spriteX brightens.
        Engine::SpriteDraw clipped = sprites;
        clipped.Scissor = true;
        clipped.ScissorRect = {0, 0, size.x / 2, size.y};
        clipped.Blend = Engine::BlendMode::Additive;
        d.Draw(clipped);
        const Engine::PixelBox box{size.x / 4, size.y / 8, size.x / 2, size.y / 4};
        const glm::vec4 c = f.overlayColor;
        // The key tells the device whether the overlay changed: magenta gives 4 + 1 = 5 and cyan 2
        // + 1 = 3. Alpha is not part of it, so a change of alpha alone would keep the key.
        const auto key = static_cast<std::uint64_t>(c.r * 4 + c.g * 2 + c.b);
        // The callback may run after this lambda has returned, so it copies the box and the
        // colour. It refers to blended, which lives until the test ends.
        d.DrawOverlay(key, box, [&blended, box, c] { blended.Draw(box, c); });
    };
    const auto partialQuad = partial.CreateMesh(Engine::Primitive(Engine::PrimitiveType::Quad));
    const auto partialBall = partial.CreateMesh(Engine::Primitive(Engine::PrimitiveType::Sphere));
    const auto wholeQuad = whole->CreateMesh(Engine::Primitive(Engine::PrimitiveType::Quad));
    const auto wholeBall = whole->CreateMesh(Engine::Primitive(Engine::PrimitiveType::Sphere));

    // From the third on, each frame copies its predecessor and then changes one thing, so a
    // mismatch points to one kind of change. The copy also carries the expected outcome along,
    // which is why some frames set it again.
    std::vector<Frame> frames(12);
    frames[0].what = "first";
    frames[0].redrawnInPart = false;
    frames[1].what = "one ball moved";
    frames[1].balls[1] = {0.1f, 0.35f};
    frames[2] = frames[1];
    frames[2].what = "a sprite moved";
    frames[2].spriteX = -0.2f;
    frames[3] = frames[2];
    frames[3].what = "a ball added";
    // Inserting in the middle shifts the later balls by one place in the draw order, although they
    // look the same as before.
    frames[3].balls.insert(frames[3].balls.begin() + 1, {-0.2f, -0.6f});
    frames[4] = frames[3];
    frames[4].what = "two balls gone";
    frames[4].balls.erase(frames[4].balls.begin(), frames[4].balls.begin() + 2);
    frames[5] = frames[4];
    frames[5].what = "the overlay changed";
    frames[5].overlayColor = {0.f, 1.f, 1.f, 0.5f};
    frames[6] = frames[5];
    frames[6].what = "a ball moved under the overlay";
    // Moves the ball from (0.1, 0.35) to the corner of the overlay's box, which spans x -0.5 to 0
    // and y -0.75 to -0.5 in clip coordinates.
    frames[6].balls[0] = {-0.55f, -0.5f};
    frames[7] = frames[6];
    frames[7].what = "the camera moved";
    frames[7].cameraX = 0.05f;
    frames[7].redrawnInPart = false;
    frames[8] = frames[7];
    frames[8].what = "another clear colour";
    frames[8].clearColor = {0.9f, 0.9f, 0.2f, 1.f};
    frames[8].redrawnInPart = false;
    frames[9] = frames[8];
    frames[9].what = "the ground grew";
    frames[9].groundSize = 1.8f;
    frames[9].redrawnInPart = false; // most of the frame changed: drawn whole
    frames[10] = frames[9];
    frames[10].what = "back to one ball moved a little";
    frames[10].balls[1] = {0.62f, -0.58f};
    frames[10].redrawnInPart = true;
    frames[11] = frames[10];
    frames[11].what = "the same again";
    // Nothing changed, so the frame should not count as redrawn in part.
    frames[11].redrawnInPart = false;

    for (const Frame& f : frames)
    {
        const std::uint64_t before = partial.PartialFrames();
        draw(partial, partialQuad, partialBall, f);
        int w = 0, h = 0;
        std::vector<std::uint8_t> got, want;
        ASSERT_TRUE(partial.ReadPixels(w, h, got)) << f.what;
        EXPECT_EQ(partial.PartialFrames() - before, f.redrawnInPart ? 1u : 0u) << f.what;

        Engine::Graphics::SetTargetSize(size.x, size.y);
        draw(*whole, wholeQuad, wholeBall, f);
        whole->Flush(); // drawn whole, never compared
        ASSERT_TRUE(whole->ReadPixels(w, h, want)) << f.what;
        // Equal sizes are required before the loop, which indexes both buffers by the length of
        // one.
        ASSERT_EQ(got.size(), want.size()) << f.what;
        // Counts pixels and not bytes, with no tolerance: a difference of 1 in a single channel is
        // already a failure.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < got.size(); i += 4)
            differing += std::memcmp(&got[i], &want[i], 4) != 0;
        EXPECT_EQ(differing, 0u) << f.what << ": pixels unlike the whole frame's";
    }
    // Guards the comparison itself: if the reference also redrew in part, both devices could share
    // the same mistake.
    EXPECT_EQ(whole->PartialFrames(), 0u);
    // Releases the second device while the fixture's window is still open; TearDown then lets go
    // of the installed one.
    whole.reset();
}
