#pragma once
// The drawing backend the render and UI passes talk to: an OpenGL 3.3 device
// when a window is open, a null device in headless runs (it keeps handles and
// counts draws, so the same passes run with nothing drawn).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/PixelBox.h"

namespace Engine
{

using MeshHandle = std::uint32_t;    // 0 = none
using TextureHandle = std::uint32_t; // 0 = none (the device's white texture is used)

// A vertex of screen-space UI, text, particles and blob shadows.
struct SpriteVertex
{
    glm::vec3 Position{0.f};
    glm::vec2 UV{0.f};
    glm::vec4 Color{1.f};
};

enum class BlendMode
{
    Opaque,
    Alpha,
    Additive,
};

struct LightingState
{
    glm::vec3 Direction{0.3f, -1.f, 0.4f}; // direction the light travels, world space
    glm::vec3 Color{1.f};
    glm::vec3 Ambient{0.35f};
    friend bool operator==(const LightingState&, const LightingState&) = default;
};

// Everything one lit mesh draw needs.
struct MeshDraw
{
    MeshHandle Mesh = 0;
    glm::mat4 Model{1.f};
    glm::mat4 ViewProjection{1.f};
    glm::vec3 CameraPosition{0.f};
    glm::vec4 BaseColor{1.f};
    TextureHandle Texture = 0;
    glm::vec2 TextureScale{1.f};
    bool Stripes = false;
    glm::vec4 StripeColor{1.f};
    float StripeWidth = 1.f;
    glm::vec3 StripeAxis{0.f, 0.f, 1.f}; // world axis the stripes alternate along
    float Glossiness = 0.f;              // 0 matte … 1 glossy highlight
    bool Unlit = false;
    bool Transparent = false;
    LightingState Light;
    friend bool operator==(const MeshDraw&, const MeshDraw&) = default;
};

// A batch of sprite triangles (three vertices each) with one texture.
struct SpriteDraw
{
    std::span<const SpriteVertex> Vertices;
    TextureHandle Texture = 0;
    glm::mat4 ViewProjection{1.f};
    BlendMode Blend = BlendMode::Alpha;
    bool DistanceField = false; // texture alpha is a signed distance (text)
    float DistanceBias = 0.f;   // >0 thickens distance-field glyphs (bold)
    // Distance-field glyphs only: a ring this far outside the glyph's edge
    // (distance units, 0.1 ≈ one atlas pixel; at most 0.45) in OutlineColor.
    float OutlineWidth = 0.f;
    glm::vec4 OutlineColor{0.f, 0.f, 0.f, 1.f};
    bool DepthTest = false; // world-space sprites test against the scene depth
    bool Scissor = false;   // clip to ScissorRect (x, y, width, height in pixels from the bottom left)
    glm::ivec4 ScissorRect{0};
};

struct FrameStats
{
    int DrawCalls = 0;
    int Triangles = 0;
};

class GraphicsDevice
{
public:
    virtual ~GraphicsDevice() = default;

    // The backend ("OpenGL 3.3", "null").
    virtual const char* Name() const = 0;
    // The graphics processor as the driver names it (GL_RENDERER, read once
    // when the device is made); empty on the null device.
    virtual const std::string& RendererName() const = 0;
    virtual bool DrawsPixels() const = 0;

    virtual MeshHandle CreateMesh(const MeshData& mesh) = 0;
    virtual void DestroyMesh(MeshHandle mesh) = 0;
    // RGBA8 pixels, rows bottom to top (GL order); `pixels` may be null (cleared).
    virtual TextureHandle CreateTexture(int width, int height, const std::uint8_t* pixels, bool smooth,
                                        bool repeat) = 0;
    // One byte a pixel that shaders read as alpha, with white (or black)
    // colour: a quarter of an RGBA texture, for coverage and distance fields.
    virtual TextureHandle CreateAlphaTexture(int width, int height, const std::uint8_t* pixels,
                                             bool smooth) = 0;
    // Pixels in the texture's own format (RGBA8, or one byte for alpha textures).
    virtual void UpdateTexture(TextureHandle texture, int x, int y, int width, int height,
                               const std::uint8_t* pixels) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;

    // Starts a frame on a target of the given pixel size; resets the stats.
    virtual void BeginFrame(int width, int height) = 0;
    // Viewport in pixels from the bottom left; clears colour and/or depth there.
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void Clear(const glm::vec4* color, bool depth) = 0;
    virtual void Draw(const MeshDraw& draw) = 0;
    virtual void Draw(const SpriteDraw& draw) = 0;

    // The frame's pixels as RGBA8, rows top to bottom; false without pixels.
    virtual bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
    // The frame's drawing is done: it lands in the window's framebuffer
    // (a multisampled frame is resolved). Called before presenting.
    virtual void EndFrame() {}
    // Multisample anti-aliasing samples the frame is drawn with (0: none).
    virtual int Samples() const { return 0; }
    // Carries out the draws the device may still hold back: call before
    // drawing into the frame by other means (the developer GUI).
    virtual void Flush() {}
    // Drawing by other means (the developer GUI) as one step of the frame:
    // `draw` touches only the pixels of `bounds`, and `key` differs whenever
    // what it draws does. The device may call it later, until the frame
    // ends, or not at all when nothing under or in it changed.
    virtual void DrawOverlay(std::uint64_t key, const PixelBox& bounds, std::function<void()> draw)
    {
        (void)key;
        (void)bounds;
        Flush();
        draw();
    }
    // Frames presented again without drawing, as the last one drew exactly the same.
    virtual std::uint64_t ReusedFrames() const { return 0; }
    // Frames that redrew only the boxes where they differ from the last one.
    virtual std::uint64_t PartialFrames() const { return 0; }

    const FrameStats& Stats() const { return stats; }

protected:
    FrameStats stats;
};

// The device the passes draw with. Never null: a null device stands in until
// a window installs its GL device.
struct Graphics
{
    static GraphicsDevice& Device();
    static void SetDevice(std::unique_ptr<GraphicsDevice> device); // nullptr: back to a null device
    // Bumps whenever the device changes, so cached handles are recreated.
    static std::uint64_t DeviceGeneration();
    static int Width(); // current frame target in pixels
    static int Height();
    static void SetTargetSize(int width, int height);
};

std::unique_ptr<GraphicsDevice> MakeNullDevice();
// Needs a current GL 3.3 core context (libepoxy resolves the functions).
std::unique_ptr<GraphicsDevice> MakeGlDevice();

} // namespace Engine
