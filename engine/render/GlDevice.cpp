// OpenGL 3.3 core (WebGL 2 in the browser) device: one lit shader for meshes, one sprite shader for
// UI, text, particles and blob shadows.
#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/FrameTape.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine
{
namespace
{

// The source has no version line, because Compile puts the platform's preamble in front. The
// normal goes out at whatever length the matrix gives it, and the fragment shader normalises it.
const char* LitVertexSource = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
void main()
{
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    gl_Position = uViewProjection * world;
}
)";

// Stripes follow world position, not UVs: with width 2 along x, x = 3 gives floor(1.5) = 1, an odd
// band in the stripe colour, and x = 5 gives band 2 in the base colour. GLSL's mod of -1 by 2 is
// 1, so the bands go on alternating below zero. Unlit meshes leave after the stripes. A gloss of
// 0.5 gives a highlight exponent of 8 + 36 = 44 and a weight of 0.35.
const char* LitFragmentSource = R"(in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
uniform vec4 uBaseColor;
uniform sampler2D uTexture;
uniform vec2 uTextureScale;
uniform int uStripes;
uniform vec4 uStripeColor;
uniform float uStripeWidth;
uniform vec3 uStripeAxis;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform float uGloss;
uniform int uUnlit;
out vec4 fragColor;
void main()
{
    vec4 color = uBaseColor * texture(uTexture, vUV * uTextureScale);
    if (uStripes == 1)
    {
        float band = floor(dot(vWorldPos, uStripeAxis) / uStripeWidth);
        if (mod(band, 2.0) >= 1.0)
            color.rgb = uStripeColor.rgb;
    }
    if (uUnlit == 1)
    {
        fragColor = color;
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 l = normalize(-uLightDir);
    float diffuse = max(dot(n, l), 0.0);
    vec3 lit = color.rgb * (uAmbient + uLightColor * diffuse);
    if (uGloss > 0.0)
    {
        vec3 v = normalize(uCameraPos - vWorldPos);
        vec3 h = normalize(v + l);
        float spec = pow(max(dot(n, h), 0.0), 8.0 + uGloss * 72.0);
        lit += uLightColor * spec * uGloss * 0.7;
    }
    fragColor = vec4(lit, color.a);
}
)";

// There is no model matrix: sprite positions must already be in the space that uViewProjection
// takes to the screen.
const char* SpriteVertexSource = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUV;
out vec4 vColor;
void main()
{
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// In a distance field 0.5 is the glyph's edge, and w spreads it over about a pixel. The floor on w
// keeps smoothstep's two limits apart, as equal ones are undefined. With outline width 0.2 and w =
// 0.05, d = 0.4 gives fill 0 and a full ring, so the pixel takes the outline colour. Fully
// transparent pixels are discarded so that they leave no trace even with blending off.
const char* SpriteFragmentSource = R"(in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uDistanceField;
uniform float uDistanceBias;
uniform float uOutlineWidth;
uniform vec4 uOutlineColor;
out vec4 fragColor;
void main()
{
    vec4 t = texture(uTexture, vUV);
    if (uDistanceField == 1)
    {
        float d = t.a + uDistanceBias;
        float w = max(fwidth(d) * 0.75, 1e-4);
        float a = smoothstep(0.5 - w, 0.5 + w, d);
        if (uOutlineWidth > 0.0)
        {
            // A ring of the outline colour around the glyph, under its fill.
            float o = smoothstep(0.5 - uOutlineWidth - w, 0.5 - uOutlineWidth + w, d) * uOutlineColor.a;
            vec3 rgb = mix(uOutlineColor.rgb, vColor.rgb, a);
            float alpha = a + o * (1.0 - a);
            fragColor = vec4(rgb, vColor.a * alpha);
        }
        else
            fragColor = vec4(vColor.rgb, vColor.a * a);
    }
    else
        fragColor = t * vColor;
    if (fragColor.a <= 0.0)
        discard;
}
)";

// `source` is the body after the platform's version line.
GLuint Compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    // GL joins the strings in order, and the version line has to come first. The null length array
    // means that both end in a zero byte.
    const char* parts[] = {Gl::ShaderPreamble, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The exception carries the driver's log. It leaves the GlDevice constructor for the sprite
    // shaders, while LinkLit catches it for the lit ones.
    if (!ok)
    {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("GL shader compile failed: ") + log);
    }
    return shader;
}

GLuint Link(const char* vs, const char* fs)
{
    GLuint v = Compile(GL_VERTEX_SHADER, vs);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs);
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // An attached shader is only marked here, and GL frees it together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("GL program link failed: ") + log);
    }
    return program;
}

// The one-channel format of alpha textures: red swizzled to alpha on the
// desktop's core profile, WebGL's own alpha format in the browser.
#ifdef __EMSCRIPTEN__
constexpr GLenum AlphaFormat = GL_ALPHA;
// For a format without a size, GL ES wants the internal format and the pixel format to be the
// same, so the two constants must change together.
constexpr GLint AlphaInternalFormat = GL_ALPHA;
#else
constexpr GLenum AlphaFormat = GL_RED;
constexpr GLint AlphaInternalFormat = GL_R8;
#endif

// Id stays 0 until LinkLit succeeds, and the locations hold no usable values before that, so
// ExecuteMesh calls LinkLit before it reads them.
struct LitProgram
{
    GLuint Id = 0;
    GLint Model, ViewProjection, NormalMatrix, BaseColor, Texture, TextureScale, Stripes, StripeColor,
        StripeWidth, StripeAxis, LightDir, LightColor, Ambient, CameraPos, Gloss, Unlit;
};

struct SpriteProgram
{
    GLuint Id = 0;
    GLint ViewProjection, Texture, DistanceField, DistanceBias, OutlineWidth, OutlineColor;
};

// Plain GL names with no destructor, so the struct can be copied into the map. Release has to be
// called once for each mesh before its entry goes.
struct GlMesh
{
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    GLsizei IndexCount = 0;
    std::array<glm::vec3, 8> Corners{}; // of the local bounding box
};

// Draws frames through OpenGL and skips work the last frame already did. With a multisampled
// target of its own, BeginFrame starts a tape and the draws wait on it; EndFrame then replays
// none, a few boxes or all of them, and Present brings the picture to the window. While recording
// and holding are both set, draws only go on the tape; with recording alone they are taped and
// drawn at once; with neither they are just drawn. Holding is not set without recording. The GL
// context must be current from construction to destruction.
class GlDevice final : public GraphicsDevice
{
public:
    GlDevice()
    {
        // glGetString can return null, which a std::string must not be built from.
        if (const GLubyte* renderer = glGetString(GL_RENDERER))
            rendererName = reinterpret_cast<const char*>(renderer);
        // The lit program is linked when the first mesh is drawn (a first screen
        // of UI alone never pays for it); the sprite program now, so a driver
        // that cannot compile our shaders fails the window at once.
        sprite.Id = Link(SpriteVertexSource, SpriteFragmentSource);
        // The names have to match the uniforms in the shader source. An unknown or unused one
        // gives -1, and GL silently ignores values set at -1.
        sprite.ViewProjection = glGetUniformLocation(sprite.Id, "uViewProjection");
        sprite.Texture = glGetUniformLocation(sprite.Id, "uTexture");
        sprite.DistanceField = glGetUniformLocation(sprite.Id, "uDistanceField");
        sprite.DistanceBias = glGetUniformLocation(sprite.Id, "uDistanceBias");
        sprite.OutlineWidth = glGetUniformLocation(sprite.Id, "uOutlineWidth");
        sprite.OutlineColor = glGetUniformLocation(sprite.Id, "uOutlineColor");

        glGenVertexArrays(1, &spriteVao);
        glGenBuffers(1, &spriteVbo);
        // Each attribute pointer remembers the buffer bound when it is set, so the vertex array
        // and the buffer are bound first. The buffer gets its storage later, when ExecuteSprite
        // first needs it.
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<void*>(offsetof(SpriteVertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<void*>(offsetof(SpriteVertex, UV)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              reinterpret_cast<void*>(offsetof(SpriteVertex, Color)));
        glBindVertexArray(0);

        const std::uint8_t white[4] = {255, 255, 255, 255};
        // Stands in for unknown texture handles, as multiplying by white leaves the other colour
        // alone. It is kept with the other textures, so the destructor frees it with them. Nothing
        // is held yet, so the call to ResourcesChange inside plays nothing.
        whiteTexture = CreateTexture(1, 1, white, false, true);

        // Anti-aliased edges: frames are drawn into a multisampled target of
        // our own and resolved into the window's framebuffer at the end of
        // each frame, which works alike on every GL 3.3 driver (virtual
        // displays report multisampled window visuals they do not honour).
        // A window framebuffer that is multisampled already is drawn into
        // directly; a driver that refuses the target draws without.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint windowSamples = 0, maxSamples = 0;
        glGetIntegerv(GL_SAMPLES, &windowSamples);
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // With a window of 0 samples and a driver limit of 8, our target gets min(4, 8) = 4. With
        // a window of 4, offscreenSamples stays 0 and BeginFrame draws straight into the window,
        // without a tape.
        samples = windowSamples;
        if (windowSamples == 0)
            offscreenSamples = std::min(4, static_cast<int>(maxSamples));
    }

    ~GlDevice() override
    {
        ReleaseOffscreen();
        for (auto& [id, mesh] : meshes)
            Release(mesh);
        for (auto& [id, tex] : textures)
            glDeleteTextures(1, &tex);
        glDeleteBuffers(1, &spriteVbo);
        glDeleteVertexArrays(1, &spriteVao);
        if (lit.Id != 0)
            glDeleteProgram(lit.Id);
        glDeleteProgram(sprite.Id);
    }

    const char* Name() const override { return "OpenGL 3.3"; }
    const std::string& RendererName() const override { return rendererName; }
    bool DrawsPixels() const override { return true; }

    MeshHandle CreateMesh(const MeshData& data) override
    {
        // Held draws go out before GL objects change, and the new revision rules out a match with
        // earlier frames.
        ResourcesChange();
        GlMesh mesh;
        glGenVertexArrays(1, &mesh.Vao);
        glGenBuffers(1, &mesh.Vbo);
        glGenBuffers(1, &mesh.Ibo);
        // The vertex array records the attribute setup and also the index buffer binding, so it
        // has to be bound before both, and ExecuteMesh then needs to bind nothing else.
        glBindVertexArray(mesh.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Vertices.size() * sizeof(MeshVertex)),
                     data.Vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.Ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.Indices.size() * sizeof(std::uint32_t)),
                     data.Indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, Normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, UV)));
        // Unbound so that a later index buffer binding does not land in this mesh's vertex array.
        glBindVertexArray(0);
        mesh.IndexCount = static_cast<GLsizei>(data.Indices.size());
        // The box starts at the first vertex and not at the origin: x values of 2 and 5 give 2 to
        // 5, not 0 to 5. A mesh without vertices keeps a single point at zero.
        glm::vec3 lo{0.f}, hi{0.f};
        for (std::size_t i = 0; i < data.Vertices.size(); ++i)
        {
            lo = i == 0 ? data.Vertices[i].Position : glm::min(lo, data.Vertices[i].Position);
            hi = i == 0 ? data.Vertices[i].Position : glm::max(hi, data.Vertices[i].Position);
        }
        // The bits of c choose the low or high end on x, y and z: c = 5 is binary 101, so it takes
        // hi.x, lo.y and hi.z.
        for (int c = 0; c < 8; ++c)
            mesh.Corners[c] = {c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
        // Meshes and textures draw from one counter. It is raised before use, so handles start at
        // 1.
        MeshHandle id = ++lastHandle;
        meshes.emplace(id, mesh);
        return id;
    }

    void DestroyMesh(MeshHandle id) override
    {
        // Held mesh draws refer to the mesh by handle and would find nothing once it is erased, so
        // they are played first. This happens for an unknown handle too, as the lookup comes
        // after.
        ResourcesChange();
        auto it = meshes.find(id);
        if (it == meshes.end())
            return;
        Release(it->second);
        meshes.erase(it);
    }

    TextureHandle CreateTexture(int width, int height, const std::uint8_t* pixels, bool smooth,
                                bool repeat) override
    {
        ResourcesChange();
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Reads width * height * 4 bytes from pixels, in rows without gaps.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
        // Must be set even for plain filtering: GL's default reads mipmaps, and none are made
        // here, so the texture would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        TextureHandle id = ++lastHandle;
        textures.emplace(id, tex);
        return id;
    }

    TextureHandle CreateAlphaTexture(int width, int height, const std::uint8_t* pixels, bool smooth) override
    {
        ResourcesChange();
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Rows are one byte a pixel with no padding. At GL's default alignment of 4, a row 5
        // pixels wide would be read as 8 bytes and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, AlphaInternalFormat, width, height, 0, AlphaFormat, GL_UNSIGNED_BYTE,
                     pixels);
#ifndef __EMSCRIPTEN__
        // One red channel, read as white with that alpha (WebGL's alpha format needs no swizzle).
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        // The sprite shader reads the distance or coverage from the alpha channel, and the white
        // in the other three lets the vertex colour through unchanged.
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
        GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        TextureHandle id = ++lastHandle;
        textures.emplace(id, tex);
        // Remembered so that UpdateTexture sends one byte a pixel for this handle and not four.
        alphaTextures.insert(id);
        return id;
    }

    void UpdateTexture(TextureHandle id, int x, int y, int width, int height,
                       const std::uint8_t* pixels) override
    {
        // Held draws were issued against the old pixels, so they have to be played before the
        // pixels are overwritten.
        ResourcesChange();
        glBindTexture(GL_TEXTURE_2D, Texture(id));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The format must be the one the texture was made with, as it also tells GL how many bytes
        // to read from pixels.
        const GLenum format = alphaTextures.contains(id) ? AlphaFormat : GL_RGBA;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GL_UNSIGNED_BYTE, pixels);
    }

    void DestroyTexture(TextureHandle id) override
    {
        ResourcesChange();
        auto it = textures.find(id);
        // The white texture stays until the device goes, because Texture falls back on it.
        if (it == textures.end() || id == whiteTexture)
            return;
        glDeleteTextures(1, &it->second);
        textures.erase(it);
        alphaTextures.erase(id);
    }

    void BeginFrame(int width, int height) override
    {
        if (holding)
        {
            // A frame that was never ended (drawn, not presented): its draws go first.
            Play();
            // The target now holds that frame's picture, so its tape becomes the one the new frame
            // is compared with.
            std::swap(tape, last);
        }
        stats = {};
        frameWidth = width;
        frameHeight = height;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // BindOffscreen comes last in the test, so it runs only when a target is wanted and the
        // size isn't zero. If it fails, the window's framebuffer is left bound and the frame is
        // drawn directly.
        drawingOffscreen = offscreenSamples > 0 && width > 0 && height > 0 && BindOffscreen(width, height);
        glDisable(GL_SCISSOR_TEST);
        ExecuteViewport(0, 0, width, height);
        // Into our own target the draws are held until the frame ends: a frame
        // that draws exactly what the target holds is then only presented.
        recording = holding = drawingOffscreen;
        // The revision is taken at the start: if a texture changes during this frame, the next one
        // starts with a higher number and is drawn in full.
        if (recording)
            tape.Start(width, height, resourceRevision);
    }

    void Flush() override
    {
        if (!recording)
            return;
        Play();
        // Whatever is drawn past the tape from here on would be missed by a comparison. Marked
        // impure, this tape matches nothing, so the next frame is drawn whole as well.
        tape.MarkImpure();
    }

    std::uint64_t ReusedFrames() const override
    {
        return reusedFrames;
    }
    std::uint64_t PartialFrames() const override
    {
        return partialFrames;
    }

    void DrawOverlay(std::uint64_t key, const PixelBox& bounds, std::function<void()> draw) override
    {
        if (!recording)
        {
            draw();
            return;
        }
        // The tape keeps its own copy of the callback. A held one runs when the frame ends: not at
        // all if the frame is reused, and once for each damage box it touches if only a part is
        // redrawn. The key therefore has to change whenever the overlay's look does.
        tape.AddOverlay(key, bounds, draw);
        if (!holding)
            draw();
    }

    void EndFrame() override
    {
        // A frame drawn directly into the window needs no resolve. This also makes a second call
        // harmless, such as one after ReadPixels has ended the frame.
        if (!drawingOffscreen)
            return;
        // If the draws were already let out during the frame, what changed is not known, so the
        // whole target is resolved.
        Stale stale = Stale::All;
        if (holding)
        {
            if (tape.SameFrameAs(last))
            {
                // The held draws are dropped unplayed, since the target already shows them.
                holding = false;
                ++reusedFrames;
                stale = Stale::Nothing;
            }
            // Redrawing a few boxes costs more per pixel than one whole
            // frame (each box passes over the draws again): only a part.
            else if (tape.DamageSince(last, damage) &&
                     damage.Area() * 10 < std::int64_t{frameWidth} * frameHeight * 6)
            {
                PlayDamage();
                ++partialFrames;
                stale = Stale::Damage;
            }
            else
                Play();
        }
        // After this, last describes what the target holds. Swapping lets both tapes reuse their
        // memory.
        std::swap(tape, last);
        recording = false;
        drawingOffscreen = false;
        // The scissor test also cuts framebuffer blits, so one left on would clip the copies in
        // Present.
        glDisable(GL_SCISSOR_TEST);
        Present(stale);
    }

    int Samples() const override
    {
        return samples > 0 ? samples : offscreenSamples;
    }

    void SetViewport(int x, int y, int width, int height) override
    {
        // Recorded even when the draws go out at once, because the next frame is compared with the
        // whole tape.
        if (recording)
            tape.AddViewport(x, y, width, height);
        if (!holding)
            ExecuteViewport(x, y, width, height);
    }

    void Clear(const glm::vec4* color, bool depth) override
    {
        if (recording)
            tape.AddClear(color, depth);
        if (!holding)
            ExecuteClear(color, depth);
    }

    void Draw(const MeshDraw& d) override
    {
        auto it = meshes.find(d.Mesh);
        if (it == meshes.end())
            return;
        // Counted when asked for, whether the draw is later played, clipped or skipped, so reused
        // frames report the same numbers.
        ++stats.DrawCalls;
        stats.Triangles += it->second.IndexCount / 3;
        // The corners are handed over now, as the tape has no access to the meshes.
        if (recording)
            tape.AddMesh(d, it->second.Corners);
        if (!holding)
            ExecuteMesh(d);
    }

    void Draw(const SpriteDraw& d) override
    {
        if (d.Vertices.empty())
            return;
        ++stats.DrawCalls;
        // The vertices form a plain triangle list, so a quad of 6 vertices counts as 2 triangles.
        stats.Triangles += static_cast<int>(d.Vertices.size() / 3);
        if (recording)
            tape.AddSprite(d);
        if (!holding)
            ExecuteSprite(d);
    }

private:
    // Carries out the held draws, in order; later ones go out at once.
    void Play()
    {
        if (!holding)
            return;
        // Cleared before the replay, so an overlay that creates or changes a texture meanwhile
        // does not start the replay again through ResourcesChange.
        holding = false;
        ExecuteViewport(0, 0, frameWidth, frameHeight); // as the frame began
        for (const FrameTape::Command& c : tape.Commands())
            Execute(c);
    }

    // Carries out the held draws inside each box of the damage only: the
    // target holds the last frame, which this one differs from only there.
    void PlayDamage()
    {
        holding = false;
        for (const PixelBox& box : damage.Boxes())
        {
            clip = &box;
            // The replay may have left another viewport from the previous box, so each box starts
            // as the frame did.
            ExecuteViewport(0, 0, frameWidth, frameHeight);
            // Viewports and clears have no bounds on the tape and are carried out for every box,
            // with ApplyScissor keeping the clears inside it. Order is kept, so overlapping draws
            // blend as in a full frame.
            for (const FrameTape::Command& c : tape.Commands())
                if (c.What == FrameTape::Command::Kind::Viewport ||
                    c.What == FrameTape::Command::Kind::Clear || c.Bounds.Intersects(box))
                    Execute(c);
        }
        // Points at a box of the damage region, so it must not outlive the loop, and later draws
        // must not be clipped by it.
        clip = nullptr;
        glDisable(GL_SCISSOR_TEST);
    }

    void Execute(const FrameTape::Command& c)
    {
        switch (c.What)
        {
        case FrameTape::Command::Kind::Viewport:
            ExecuteViewport(c.Rect.x, c.Rect.y, c.Rect.z, c.Rect.w);
            break;
        case FrameTape::Command::Kind::Clear:
            ExecuteClear(c.HasColor ? &c.Color : nullptr, c.Depth);
            break;
        case FrameTape::Command::Kind::Mesh:
            ExecuteMesh(c.Mesh);
            break;
        case FrameTape::Command::Kind::Sprite:
            // The taped draw has an empty vertex span, so SpriteOf fills it in from the tape
            // first.
            ExecuteSprite(tape.SpriteOf(c));
            break;
        case FrameTape::Command::Kind::Overlay:
            tape.PlayOverlay(c);
            break;
        }
    }

    // Resolves the multisampled target into the window's framebuffer.
    // Through a single-sampled copy of the last resolve when there is one:
    // then only what changed is resolved again (averaging four samples a
    // pixel costs more than copying one).
    // What of the last resolve is out of date: all, the damage boxes or nothing.
    enum class Stale
    {
        All,
        Damage,
        Nothing,
    };
    void Present(Stale stale)
    {
        // Without the single-sampled copy the target is resolved straight into the window, and
        // then in full whatever is stale.
        const bool kept = offscreen.ResolvedFbo != 0;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen.Fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept ? offscreen.ResolvedFbo : 0);
        if (!kept || stale == Stale::All)
            glBlitFramebuffer(0, 0, frameWidth, frameHeight, 0, 0, frameWidth, frameHeight,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        else if (stale == Stale::Damage)
            for (const PixelBox& d : damage.Boxes())
            {
                // A pixel wider: a resolve of part of a target may leave
                // its first column and row as they were (seen on llvmpipe).
                const PixelBox b = PixelBox{d.X0 - 1, d.Y0 - 1, d.X1 + 1, d.Y1 + 1}.Intersection(
                    {0, 0, frameWidth, frameHeight});
                // A box from 10 to 20 is resolved from 9 to 21, and one that starts at 0 stays at
                // 0. The extra pixels are current in the target too. Source and destination match,
                // as a multisampled blit cannot move or scale.
                glBlitFramebuffer(b.X0, b.Y0, b.X1, b.Y1, b.X0, b.Y0, b.X1, b.Y1, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
            }
        if (kept)
        {
            // The copy goes out whole even when nothing changed, because a window's back buffer
            // need not keep its picture after a swap.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen.ResolvedFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, frameWidth, frameHeight, 0, 0, frameWidth, frameHeight,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        // Leaves the window bound for reading and drawing, which ReadPixels relies on after
        // EndFrame.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Scissors a draw to `own` (x, y, width, height) if given, and while a
    // damage box is played to the viewport and that box.
    void ApplyScissor(const glm::ivec4* own)
    {
        if (!own && !clip)
        {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        // While a damage box is played, even a draw without its own scissor needs one, so the
        // viewport serves as its box.
        PixelBox box = own ? PixelBox::OfRect(*own) : viewport;
        if (clip)
            box = box.Intersection(viewport).Intersection(*clip);
        glEnable(GL_SCISSOR_TEST);
        // Boxes that do not meet could give a negative size, which GL rejects while keeping the
        // old scissor. A size of 0 draws nothing, as wanted.
        glScissor(box.X0, box.Y0, std::max(0, box.X1 - box.X0), std::max(0, box.Y1 - box.Y0));
    }

    // Meshes and textures change between or inside frames: what was held
    // goes out first, and no frame drawn before matches one drawn after.
    void ResourcesChange()
    {
        Play();
        // The tape stores this number at Start: a frame begun at 7 and the next begun at 8 are
        // taken as different even if their commands are equal, since a handle may now show other
        // pixels.
        ++resourceRevision;
    }

    void ExecuteViewport(int x, int y, int width, int height)
    {
        glViewport(x, y, width, height);
        // Mirrors GL's viewport for ExecuteClear and ApplyScissor, so viewport changes have to
        // come through here.
        viewport = PixelBox::OfRect({x, y, width, height});
    }

    void ExecuteClear(const glm::vec4* color, bool depth)
    {
        // Stays 0 when neither colour nor depth is asked for, and then GL is not called.
        GLbitfield bits = 0;
        if (color)
        {
            glClearColor(color->r, color->g, color->b, color->a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (depth)
        {
            // The stencil shares the depth buffer's words and nothing uses
            // it: clearing both writes whole words, where depth alone has to
            // keep the stencil bits of every sample (a slow path in
            // software rasterisers).
            glDepthMask(GL_TRUE);
            // Clears obey the write masks, so all stencil bits are opened for the whole word to be
            // written.
            glStencilMask(0xFF);
            bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        }
        if (bits)
        {
            // Only the viewport is cleared.
            const glm::ivec4 rect = viewport.Rect();
            // glClear ignores the viewport but obeys the scissor. Passing the viewport as the
            // draw's own box also brings in the damage box during a partial replay.
            ApplyScissor(&rect);
            glClear(bits);
            glDisable(GL_SCISSOR_TEST);
        }
    }

    void ExecuteMesh(const MeshDraw& d)
    {
        // Looked up again because a replayed draw arrives with just its handle.
        auto it = meshes.find(d.Mesh);
        if (it == meshes.end() || !LinkLit())
            return;
        glUseProgram(lit.Id);
        ApplyScissor(nullptr);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The view matrix mirrors z (left-handed world, right-handed GL), so
        // counter-clockwise mesh faces arrive clockwise.
        glFrontFace(GL_CW);
        // Transparent meshes are hidden by nearer depth but write none, so they do not hide what
        // is drawn behind them later.
        if (d.Transparent)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        else
        {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        // Under uneven scale the model matrix would tilt normals. With a scale of 2 on x, the
        // inverse transpose turns (1, 1, 0) into (0.5, 1, 0), which still stands upright on the
        // stretched surface.
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.Model)));
        glUniformMatrix4fv(lit.Model, 1, GL_FALSE, glm::value_ptr(d.Model));
        glUniformMatrix4fv(lit.ViewProjection, 1, GL_FALSE, glm::value_ptr(d.ViewProjection));
        glUniformMatrix3fv(lit.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4fv(lit.BaseColor, 1, glm::value_ptr(d.BaseColor));
        glUniform2fv(lit.TextureScale, 1, glm::value_ptr(d.TextureScale));
        glUniform1i(lit.Stripes, d.Stripes ? 1 : 0);
        glUniform4fv(lit.StripeColor, 1, glm::value_ptr(d.StripeColor));
        // The shader divides by this width, so zero and negative values become a tiny positive
        // one.
        glUniform1f(lit.StripeWidth, d.StripeWidth > 1e-4f ? d.StripeWidth : 1e-4f);
        glUniform3fv(lit.StripeAxis, 1, glm::value_ptr(d.StripeAxis));
        // A zero vector cannot be normalised and would give NaN, so a light without a direction
        // shines straight down.
        glm::vec3 dir =
            glm::length(d.Light.Direction) > 0.f ? glm::normalize(d.Light.Direction) : glm::vec3(0, -1, 0);
        glUniform3fv(lit.LightDir, 1, glm::value_ptr(dir));
        glUniform3fv(lit.LightColor, 1, glm::value_ptr(d.Light.Color));
        glUniform3fv(lit.Ambient, 1, glm::value_ptr(d.Light.Ambient));
        glUniform3fv(lit.CameraPos, 1, glm::value_ptr(d.CameraPosition));
        glUniform1f(lit.Gloss, d.Glossiness);
        glUniform1i(lit.Unlit, d.Unlit ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Texture(d.Texture));
        glUniform1i(lit.Texture, 0);
        glBindVertexArray(it->second.Vao);
        // The null pointer is an offset of 0 into the index buffer held by the vertex array.
        glDrawElements(GL_TRIANGLES, it->second.IndexCount, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

    void ExecuteSprite(const SpriteDraw& d)
    {
        glUseProgram(sprite.Id);
        // Sprites may be wound either way, and culling left on by a mesh draw would drop some.
        glDisable(GL_CULL_FACE);
        if (d.DepthTest)
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        }
        else
            glDisable(GL_DEPTH_TEST);
        // Sprites can be hidden by depth but do not write it, so overlapping ones blend in the
        // order they are drawn.
        glDepthMask(GL_FALSE);
        switch (d.Blend)
        {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so the target stays opaque: a source alpha of 0.5 over 1
            // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        }
        glUniformMatrix4fv(sprite.ViewProjection, 1, GL_FALSE, glm::value_ptr(d.ViewProjection));
        glUniform1i(sprite.DistanceField, d.DistanceField ? 1 : 0);
        glUniform1f(sprite.DistanceBias, d.DistanceBias);
        // The shader looks at the outline only in its distance field branch, so 0 is sent for
        // other sprites.
        glUniform1f(sprite.OutlineWidth, d.DistanceField ? d.OutlineWidth : 0.f);
        glUniform4fv(sprite.OutlineColor, 1, glm::value_ptr(d.OutlineColor));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, Texture(d.Texture));
        glUniform1i(sprite.Texture, 0);
        ApplyScissor(d.Scissor ? &d.ScissorRect : nullptr);
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        auto bytes = static_cast<GLsizeiptr>(d.Vertices.size_bytes());
        // Storage at least doubles when it grows, so slowly rising sizes do not reallocate each
        // time: with 1000 bytes held and 1200 needed, it becomes 2000. The size is in bytes and
        // does not shrink.
        if (bytes > spriteCapacity)
        {
            spriteCapacity = std::max<GLsizeiptr>(bytes, spriteCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, spriteCapacity, nullptr, GL_STREAM_DRAW);
        }
        // Each batch overwrites the buffer from the start. GL carries out commands as if in order,
        // so earlier draws still see their own vertices.
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, d.Vertices.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.Vertices.size()));
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
    }

public:
    bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) override
    {
        width = frameWidth;
        height = frameHeight;
        if (width <= 0 || height <= 0)
            return false;
        // Also plays held draws and leaves the window's framebuffer bound for the read below.
        // Draws after this go straight to the window until the next BeginFrame.
        EndFrame(); // what was drawn so far, resolved
        std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) *
                                           static_cast<std::size_t>(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        rgba.resize(bottomUp.size());
        auto row = static_cast<std::size_t>(width) * 4;
        // GL returns the bottom row first and callers get the top row first: with height 3, output
        // row 0 is read from row 2.
        for (int y = 0; y < height; ++y)
            std::copy_n(bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                        rgba.data() + static_cast<std::size_t>(y) * row);
        return true;
    }

private:
    struct Offscreen
    {
        GLuint Fbo = 0, Color = 0, Depth = 0;
        GLuint ResolvedFbo = 0, Resolved = 0; // the last resolve, single-sampled (0: none)
        int Width = 0, Height = 0, Samples = 0;
    };

    // Binds the multisampled target, (re)made at this size; false (and no
    // more tries) when the driver refuses it.
    bool BindOffscreen(int width, int height)
    {
        // Storage has a fixed size, so another size needs a new target. Its contents start
        // undefined, but a tape of another size is not matched either, so the frame is drawn in
        // full.
        if (offscreen.Fbo && (offscreen.Width != width || offscreen.Height != height))
            ReleaseOffscreen();
        if (!offscreen.Fbo)
        {
            glGenFramebuffers(1, &offscreen.Fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, offscreen.Fbo);
            glGenRenderbuffers(1, &offscreen.Color);
            glBindRenderbuffer(GL_RENDERBUFFER, offscreen.Color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, offscreenSamples, GL_RGBA8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreen.Color);
            glGenRenderbuffers(1, &offscreen.Depth);
            glBindRenderbuffer(GL_RENDERBUFFER, offscreen.Depth);
            // The sample count must equal the colour buffer's, or the framebuffer is incomplete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, offscreenSamples, GL_DEPTH24_STENCIL8, width,
                                             height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      offscreen.Depth);
            offscreen.Width = width;
            offscreen.Height = height;
            offscreen.Samples = offscreenSamples;
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                ReleaseOffscreen();
                // At 0, BeginFrame stops asking for a target, and Samples reports that there is
                // none.
                offscreenSamples = 0;
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                return false;
            }
            glGenFramebuffers(1, &offscreen.ResolvedFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, offscreen.ResolvedFbo);
            glGenRenderbuffers(1, &offscreen.Resolved);
            glBindRenderbuffer(GL_RENDERBUFFER, offscreen.Resolved);
            // The same RGBA8 format as the multisampled colour, as a resolve needs matching
            // formats.
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      offscreen.Resolved);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                // Resolved straight into the window every frame instead.
                glDeleteFramebuffers(1, &offscreen.ResolvedFbo);
                glDeleteRenderbuffers(1, &offscreen.Resolved);
                // Present takes the 0 as a sign that there is no copy.
                offscreen.ResolvedFbo = offscreen.Resolved = 0;
            }
        }
        // Making the resolved copy leaves another framebuffer bound, so the target is bound last
        // in either case.
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen.Fbo);
        return true;
    }

    void ReleaseOffscreen()
    {
        if (offscreen.Fbo)
            glDeleteFramebuffers(1, &offscreen.Fbo);
        if (offscreen.Color)
            glDeleteRenderbuffers(1, &offscreen.Color);
        if (offscreen.Depth)
            glDeleteRenderbuffers(1, &offscreen.Depth);
        if (offscreen.ResolvedFbo)
            glDeleteFramebuffers(1, &offscreen.ResolvedFbo);
        if (offscreen.Resolved)
            glDeleteRenderbuffers(1, &offscreen.Resolved);
        // Zeroed names make a second release do nothing and tell BindOffscreen to build anew.
        offscreen = {};
    }

    // Links the lit program on first use; false (logged once, meshes left
    // undrawn) when the driver refuses it.
    bool LinkLit()
    {
        if (lit.Id != 0)
            return true;
        if (litFailed)
            return false;
        try
        {
            lit.Id = Link(LitVertexSource, LitFragmentSource);
        }
        catch (const std::exception& e)
        {
            // Remembered so that later mesh draws neither compile nor log again.
            litFailed = true;
            Log::Error("{}; meshes are not drawn (the driver '{}' cannot build the lit shader)", e.what(),
                       rendererName);
            return false;
        }
        // Runs once after linking, as locations stay fixed for the life of the linked program.
        auto u = [&](const char* name) { return glGetUniformLocation(lit.Id, name); };
        lit.Model = u("uModel");
        lit.ViewProjection = u("uViewProjection");
        lit.NormalMatrix = u("uNormalMatrix");
        lit.BaseColor = u("uBaseColor");
        lit.Texture = u("uTexture");
        lit.TextureScale = u("uTextureScale");
        lit.Stripes = u("uStripes");
        lit.StripeColor = u("uStripeColor");
        lit.StripeWidth = u("uStripeWidth");
        lit.StripeAxis = u("uStripeAxis");
        lit.LightDir = u("uLightDir");
        lit.LightColor = u("uLightColor");
        lit.Ambient = u("uAmbient");
        lit.CameraPos = u("uCameraPos");
        lit.Gloss = u("uGloss");
        lit.Unlit = u("uUnlit");
        return true;
    }

    // Frees the GL objects only. The caller removes the map entry, or is destroying the device.
    static void Release(GlMesh& mesh)
    {
        glDeleteBuffers(1, &mesh.Vbo);
        glDeleteBuffers(1, &mesh.Ibo);
        glDeleteVertexArrays(1, &mesh.Vao);
    }

    GLuint Texture(TextureHandle id) const
    {
        // An unknown or destroyed handle draws with plain white, so the sprite or mesh still shows
        // its own colour.
        auto it = textures.find(id);
        if (it == textures.end())
            it = textures.find(whiteTexture);
        return it == textures.end() ? 0 : it->second;
    }

    std::string rendererName;
    LitProgram lit; // linked on the first mesh draw
    bool litFailed = false;
    SpriteProgram sprite;
    GLuint spriteVao = 0, spriteVbo = 0;
    GLsizeiptr spriteCapacity = 0;
    std::unordered_map<MeshHandle, GlMesh> meshes;
    std::unordered_map<TextureHandle, GLuint> textures;
    std::unordered_set<TextureHandle> alphaTextures; // of them, one byte a pixel
    TextureHandle whiteTexture = 0;
    std::uint32_t lastHandle = 0;
    int frameWidth = 0, frameHeight = 0;
    int samples = 0;          // of the window's framebuffer
    int offscreenSamples = 0; // of our own target, when the window has none
    Offscreen offscreen;
    bool drawingOffscreen = false;
    // This frame's draws into our own target and the last frame's.
    FrameTape tape, last;
    bool recording = false;         // draws go on the tape
    bool holding = false;           // and wait for the frame's end
    DamageRegion damage;            // where this frame differs from the last
    const PixelBox* clip = nullptr; // the damage box being played
    PixelBox viewport;
    std::uint64_t resourceRevision = 0;
    std::uint64_t reusedFrames = 0;
    std::uint64_t partialFrames = 0;
};

} // namespace

// Needs a current GL context with the entry points ready, and passes on the exception when the
// sprite shaders do not build.
std::unique_ptr<GraphicsDevice> MakeGlDevice()
{
    return std::make_unique<GlDevice>();
}

} // namespace Engine
