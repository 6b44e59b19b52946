/*
 * Draws the scene for each camera and hooks that work into the frame. RenderScene copies and sorts
 * the cameras, clears the target where needed and calls DrawCamera, which walks the component
 * lists, culls meshes and shadows against the view frustum and hands mesh and sprite draws to the
 * graphics device. Sprites of different kinds (shadows, particles, label glyphs) are built as
 * world-space quads on the CPU in one shared vertex buffer, which is cleared before each batch.
 * Register makes the component types known and adds the hooks that run the scene pass and the
 * screenshots.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameArea.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/ComponentList.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextMesh.h"

namespace Engine
{
namespace
{

struct TransparentItem
{
    MeshRenderer* Renderer;
    // Depth along the camera's forward axis, not the straight-line distance to the camera.
    float Distance;
};

// Reused every frame so the steady state allocates nothing.
struct PassBuffers
{
    std::vector<TransparentItem> Transparent;
    std::vector<SpriteVertex> Sprites;
    std::vector<const TextMesh*> Labels;
};

// All cameras share this one instance, so a vector must be cleared before it is filled. Between
// frames it still holds raw component pointers from the last pass, which must not be read.
PassBuffers& Buffers()
{
    static PassBuffers b;
    return b;
}

// A soft round spot, white with alpha falling off to the rim.
TextureHandle SoftDotTexture()
{
    static TextureHandle handle = 0;
    static std::uint64_t generation = 0;
    // A texture belongs to the device that made it. When the generation changes, the cached handle
    // means nothing to the new device, so the texture is built again.
    if (handle == 0 || generation != Graphics::DeviceGeneration())
    {
        constexpr int N = 64;
        std::vector<std::uint8_t> px(N * N * 4);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x)
            {
                // Samples at the pixel centre, mapped to -1 to 1: x = 0 gives -0.984 and x = 63
                // gives 0.984, so the spot is symmetric.
                float dx = (static_cast<float>(x) + 0.5f) / N * 2.f - 1.f;
                float dy = (static_cast<float>(y) + 0.5f) / N * 2.f - 1.f;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1.f - d, 0.f, 1.f);
                // Smoothstep flattens the falloff at the centre and the rim: a distance of 0.25
                // gives 0.75, which becomes 0.84. Corners lie beyond distance 1 and stay at 0.
                a = a * a * (3.f - 2.f * a);
                auto* p = &px[static_cast<std::size_t>(y * N + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(a * 255.f);
            }
        handle = Graphics::Device().CreateTexture(N, N, px.data(), true, false);
        generation = Graphics::DeviceGeneration();
    }
    return handle;
}

// Plain white, for hard-edged sprites (paper confetti).
TextureHandle WhiteTexture()
{
    static TextureHandle handle = 0;
    static std::uint64_t generation = 0;
    if (handle == 0 || generation != Graphics::DeviceGeneration())
    {
        const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
        handle = Graphics::Device().CreateTexture(4, 4, white.data(), false, false);
        generation = Graphics::DeviceGeneration();
    }
    return handle;
}

// Six planes whose normals point into the visible volume, taken from a view-projection matrix, so
// the tests are in world space.
struct Frustum
{
    glm::vec4 Planes[6];
    explicit Frustum(const glm::mat4& m)
    {
        // glm stores columns, so after the transpose t[i] is row i. A point is inside when -w <= x
        // <= w, and likewise for y and z; the left side of that is dot(row 3 + row 0, point) >= 0.
        glm::mat4 t = glm::transpose(m);
        Planes[0] = t[3] + t[0];
        Planes[1] = t[3] - t[0];
        Planes[2] = t[3] + t[1];
        Planes[3] = t[3] - t[1];
        Planes[4] = t[3] + t[2];
        Planes[5] = t[3] - t[2];
        // Dividing by the length of the normal turns the plane value into a distance in world
        // units, which Sees can compare with a radius.
        for (auto& p : Planes)
            p /= glm::length(glm::vec3(p));
    }
    // May keep a sphere that is just outside near a corner of the frustum, but does not drop one
    // that reaches into it.
    bool Sees(glm::vec3 centre, float radius) const
    {
        for (const auto& p : Planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius)
                return false;
        return true;
    }
};

// The columns of the matrix hold the scaled axes, so their lengths are the scales. Taking the
// largest keeps a bounding sphere big enough under uneven scale: 1, 3, 2 gives 3.
float MaxScale(const glm::mat4& m)
{
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// right and up are half extents, from the centre to the edges. The two triangles share the
// diagonal from a to d.
void AppendQuad(std::vector<SpriteVertex>& out, glm::vec3 c, glm::vec3 right, glm::vec3 up, glm::vec4 color)
{
    SpriteVertex a{c - right - up, {0, 0}, color};
    SpriteVertex b{c + right - up, {1, 0}, color};
    SpriteVertex d{c + right + up, {1, 1}, color};
    SpriteVertex e{c - right + up, {0, 1}, color};
    out.insert(out.end(), {a, b, d, a, d, e});
}

LightingState SceneLighting()
{
    LightingState light;
    glm::vec4 ambient = RenderSettings::AmbientLight();
    light.Ambient = glm::vec3(ambient);
    // Without a main light the light colour is black, which leaves only the ambient part.
    if (Light* l = Light::Main())
    {
        light.Direction = l->GetTransform()->Forward();
        light.Color = glm::vec3(l->Color) * l->Intensity;
    }
    else
        light.Color = glm::vec3(0.f);
    return light;
}

MeshDraw MakeDraw(MeshRenderer& r, const glm::mat4& viewProj, glm::vec3 cameraPos, const LightingState& light,
                  const glm::mat4& model)
{
    MeshDraw d;
    d.Mesh = r.Handle();
    d.Model = model;
    d.ViewProjection = viewProj;
    d.CameraPosition = cameraPos;
    d.Light = light;
    if (const auto& m = r.SharedMaterial())
    {
        d.BaseColor = m->Color;
        // The texture is looked up by name on first use and kept in the shared material, so other
        // renderers with that material find it ready. While the lookup gives nothing, it is
        // repeated on each draw.
        if (!m->MainTexture && !m->MainTextureName.empty())
            m->MainTexture = TextureLibrary::Find(m->MainTextureName, r.GetGameObject()->Name());
        if (m->MainTexture)
            d.Texture = m->MainTexture->Handle();
        d.TextureScale = m->MainTextureScale;
        d.Stripes = m->Stripes;
        d.StripeColor = m->StripeColor;
        d.StripeWidth = m->StripeWidth;
        d.StripeAxis = m->StripeAxis;
        d.Glossiness = m->Glossiness;
        d.Unlit = m->Unlit;
        d.Transparent = m->Transparent;
    }
    return d;
}

void DrawCamera(Camera& camera)
{
    auto& device = Graphics::Device();
    auto& buf = Buffers();
    glm::ivec4 rect = camera.PixelRect();
    const glm::ivec4 area = GameArea::Rect();
    // The camera's rectangle is relative to the game's area, so the area's corner is added to get
    // target pixels.
    device.SetViewport(area.x + rect.x, area.y + rect.y, rect.z, rect.w);
    // Any other flag clears nothing here, and the camera draws over what earlier ones left.
    if (camera.ClearFlags == CameraClearFlags::SolidColor)
        device.Clear(&camera.BackgroundColor, true);
    else if (camera.ClearFlags == CameraClearFlags::Depth)
        device.Clear(nullptr, true);

    glm::mat4 view = camera.ViewMatrix();
    glm::mat4 viewProj = camera.ProjectionMatrix() * view;
    Frustum frustum(viewProj);
    glm::vec3 camPos = camera.GetTransform()->Position();
    glm::vec3 camForward = camera.GetTransform()->Forward();
    LightingState light = SceneLighting();

    // Opaque meshes, front to back is not needed at these object counts.
    buf.Transparent.clear();
    for (MeshRenderer* r : ComponentList<MeshRenderer>::All())
    {
        glm::mat4 model = r->GetTransform()->LocalToWorldMatrix();
        // The culling sphere is centred on the object's origin, not on the middle of its mesh, so
        // BoundingRadius has to be measured from that origin.
        glm::vec3 centre{model[3]};
        if (!frustum.Sees(centre, r->BoundingRadius() * MaxScale(model)))
            continue;
        const auto& m = r->SharedMaterial();
        // A renderer without a material counts as opaque.
        if (m && m->Transparent)
        {
            buf.Transparent.push_back({r, glm::dot(centre - camPos, camForward)});
            continue;
        }
        device.Draw(MakeDraw(*r, viewProj, camPos, light, model));
    }

    // Blob shadows lie on the ground, over opaque geometry; soft-edged discs
    // darker towards their middle.
    buf.Sprites.clear();
    for (BlobShadow* s : ComponentList<BlobShadow>::All())
    {
        glm::vec3 p = s->GetTransform()->Position();
        float height = std::max(0.f, p.y - s->GroundHeight);
        // At height 1 with FadeHeight 4 the fade is 0.75, which shrinks the radius to 0.9 of its
        // full value and scales the opacity by 0.75. A FadeHeight of 0 turns fading off.
        float fade = s->FadeHeight > 0.f ? std::clamp(1.f - height / s->FadeHeight, 0.f, 1.f) : 1.f;
        if (fade <= 0.f)
            continue;
        float radius = s->Size * 0.5f * (0.6f + 0.4f * fade);
        // Cast along the light onto the ground, so the shadow peeks out from under the object.
        glm::vec3 c{p.x, s->GroundHeight + 0.01f, p.z};
        // The shift grows without limit as the light nears the horizontal, so low light leaves the
        // shadow straight below. For a direction of (0.6, -0.8, 0) and height 2 it moves 0.6 * 2 /
        // 0.8 = 1.5 along x.
        if (light.Direction.y < -0.2f)
        {
            glm::vec3 dir = glm::normalize(light.Direction);
            c += glm::vec3(dir.x, 0.f, dir.z) * (height / -dir.y);
        }
        if (!frustum.Sees(c, radius))
            continue;
        // The half extents lie along x and z, so the quad is flat on the ground.
        AppendQuad(buf.Sprites, c, {radius, 0.f, 0.f}, {0.f, 0.f, radius},
                   {0.f, 0.f, 0.f, s->Opacity * fade});
    }
    if (!buf.Sprites.empty())
    {
        SpriteDraw d;
        d.Vertices = buf.Sprites;
        d.Texture = SoftDotTexture();
        d.ViewProjection = viewProj;
        d.DepthTest = true;
        device.Draw(d);
    }

    // Transparent meshes back to front.
    std::sort(buf.Transparent.begin(), buf.Transparent.end(),
              [](const TransparentItem& a, const TransparentItem& b) { return a.Distance > b.Distance; });
    for (const auto& item : buf.Transparent)
        device.Draw(MakeDraw(*item.Renderer, viewProj, camPos, light,
                             item.Renderer->GetTransform()->LocalToWorldMatrix()));

    glm::vec3 camRight = camera.GetTransform()->Right();
    glm::vec3 camUp = camera.GetTransform()->Up();

    // Particles: camera-facing quads, one batch per system.
    for (ParticleSystem* ps : ComponentList<ParticleSystem>::All())
    {
        if (ps->Particles().empty())
            continue;
        buf.Sprites.clear();
        for (const auto& p : ps->Particles())
        {
            float t = p.Lifetime > 0.f ? p.Age / p.Lifetime : 1.f;
            // The colour starts as the particle's own and ends multiplied by EndColor: an EndColor
            // red of 0.5 gives a factor of 0.75 at half life. The next line replaces the alpha.
            glm::vec4 color = p.Color * glm::mix(glm::vec4(1.f), ps->EndColor, t);
            color.a = p.Color.a * glm::mix(ps->StartColor.a, ps->EndColor.a, t);
            if (!ps->Paper)
            {
                AppendQuad(buf.Sprites, p.Position, camRight * p.Size * 0.5f, camUp * p.Size * 0.5f, color);
                continue;
            }
            // A card turned about its axis; it darkens as it turns edge-on
            // to the camera, which reads as paper catching the light.
            const glm::quat turn = glm::angleAxis(p.Angle, p.Axis);
            const glm::vec3 right = turn * glm::vec3(p.Size * 0.5f, 0.f, 0.f);
            const glm::vec3 up = turn * glm::vec3(0.f, p.Size * 0.5f * ps->PaperAspect, 0.f);
            const glm::vec3 normal = glm::normalize(glm::cross(right, up));
            // The absolute value lights both sides of the card alike. Brightness runs from 0.55
            // edge-on to 1 face-on.
            const float facing = std::abs(glm::dot(normal, glm::normalize(camPos - p.Position)));
            AppendQuad(buf.Sprites, p.Position, right, up,
                       glm::vec4(glm::vec3(color) * (0.55f + 0.45f * facing), color.a));
        }
        // Texture and blend mode are set per draw, which is why each system needs its own batch.
        // Its particles are drawn in emission order, not sorted by depth.
        SpriteDraw d;
        d.Vertices = buf.Sprites;
        d.Texture = ps->Paper ? WhiteTexture() : SoftDotTexture();
        d.ViewProjection = viewProj;
        d.DepthTest = true;
        d.Blend = ps->Additive ? BlendMode::Additive : BlendMode::Alpha;
        device.Draw(d);
    }

    // 3D labels, batched per font.
    buf.Labels.clear();
    for (TextMesh* t : ComponentList<TextMesh>::All())
    {
        if (t->Text().empty() || !t->GetFont())
            continue;
        buf.Labels.push_back(t);
    }
    // Labels of one style next to each other, so they share a draw.
    std::stable_sort(buf.Labels.begin(), buf.Labels.end(),
                     [](const TextMesh* a, const TextMesh* b)
                     {
                         // Compares the width first, then the colour channels in turn. Font and
                         // Bold are not in the key, so a change of either within one outline style
                         // still starts a new draw.
                         const glm::vec4 &ca = a->OutlineColor, &cb = b->OutlineColor;
                         return std::tie(a->OutlineWidth, ca.r, ca.g, ca.b, ca.a) <
                                std::tie(b->OutlineWidth, cb.r, cb.g, cb.b, cb.a);
                     });
    std::size_t i = 0;
    // Each round draws the run from i up to j, the first label that differs in font, boldness or
    // outline. Labels with fonts A, A, B make two draws.
    while (i < buf.Labels.size())
    {
        // The pointers came from a list of non-const components, so casting the const away is
        // legal.
        TextMesh* first = const_cast<TextMesh*>(buf.Labels[i]);
        Font* font = first->GetFont();
        bool bold = first->Bold;
        const float outlineWidth = first->OutlineWidth;
        const glm::vec4 outlineColor = first->OutlineColor;
        buf.Sprites.clear();
        std::size_t j = i;
        for (; j < buf.Labels.size(); ++j)
        {
            TextMesh* t = const_cast<TextMesh*>(buf.Labels[j]);
            if (t->GetFont() != font || t->Bold != bold || t->OutlineWidth != outlineWidth ||
                t->OutlineColor != outlineColor)
                break;
            Transform* tr = t->GetTransform();
            // Offset is added along the world axes and does not turn with the label.
            glm::vec3 origin = tr->Position() + t->Offset;
            // Moves the label towards the camera for a positive value, so it can stand in front of
            // its own object. This comes before ScreenGrowth, which takes the moved origin.
            if (t->CameraOffset != 0.f)
                origin += glm::normalize(camPos - origin) * t->CameraOffset;
            glm::vec3 right, up;
            glm::vec3 s = tr->LossyScale() * t->ScreenGrowth(origin, viewProj, rect.w);
            if (t->FaceCamera)
            {
                right = camRight * s.x;
                up = camUp * s.y;
            }
            else
            {
                // Readable from the -z side, like a quad.
                right = tr->Right() * s.x;
                up = tr->Up() * s.y;
            }
            for (const auto& q : t->LocalQuads())
            {
                // The copy keeps the glyph's other vertex data; only the position goes from the
                // label's plane to the world.
                SpriteVertex v = q;
                v.Position = origin + right * q.Position.x + up * q.Position.y;
                buf.Sprites.push_back(v);
            }
        }
        SpriteDraw d;
        d.Vertices = buf.Sprites;
        d.Texture = font->AtlasHandle();
        d.ViewProjection = viewProj;
        d.DistanceField = true;
        // Bold is a bias on the distance field, using the same atlas. It applies to the whole
        // draw, so bold and regular labels cannot share one.
        d.DistanceBias = bold ? 0.06f : 0.f;
        d.OutlineWidth = outlineWidth;
        d.OutlineColor = outlineColor;
        d.DepthTest = true;
        device.Draw(d);
        i = j;
    }
}

} // namespace

void RenderPipeline::RenderScene()
{
    auto& device = Graphics::Device();
    device.BeginFrame(Graphics::Width(), Graphics::Height());
    thread_local std::vector<Camera*> cameras;
    // Sorting a copy leaves the component list in its own order, and assign reuses the capacity of
    // earlier frames. Cameras with a higher Depth draw later, over the others.
    cameras.assign(ComponentList<Camera>::All().begin(), ComponentList<Camera>::All().end());
    InsertionSort(cameras, [](const Camera* a, const Camera* b) { return a->Depth < b->Depth; });
    // No camera, or bars beside the game's area: the whole target is cleared first.
    const glm::ivec4 area = GameArea::Rect();
    // A 1920 by 1080 target with a game area 1440 wide starting at x = 240 has bars of 240 on both
    // sides, so the rectangles differ and everything is painted black first.
    if (cameras.empty() || area != glm::ivec4(0, 0, Graphics::Width(), Graphics::Height()))
    {
        glm::vec4 black{0.f, 0.f, 0.f, 1.f};
        device.SetViewport(0, 0, Graphics::Width(), Graphics::Height());
        device.Clear(&black, true);
    }
    for (Camera* c : cameras)
        DrawCamera(*c);
    // The last camera may have left a smaller viewport, so the full one is restored for the passes
    // that follow.
    device.SetViewport(0, 0, Graphics::Width(), Graphics::Height());
}

const FrameStats& RenderPipeline::LastFrameStats()
{
    return Graphics::Device().Stats();
}

void RenderPipeline::Register()
{
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<BlobShadow>("BlobShadow");
    ComponentRegistry::Register<TextMesh>("TextMesh");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<Animator>("Animator");
    Texture2D::RegisterAssetType();
    // Static, so that both captureless lambdas below can reach the ids: the first stores them and
    // the second removes the hooks with them.
    static FrameHooks::HookId scene = 0, shots = 0;
    Modules::Register({"render",
                       []
                       {
                           scene = FrameHooks::Add(
                               FramePhase::Render, [] { RenderScene(); }, RenderOrder::Scene);
                           // Order 900 puts the capture after the scene, UI and Gui orders, so the
                           // image holds all of them.
                           shots = FrameHooks::Add(
                               FramePhase::Render, [] { Screenshot::CaptureDue(Time::FrameCount()); },
                               RenderOrder::Screenshot);
                       },
                       []
                       {
                           FrameHooks::Remove(scene);
                           FrameHooks::Remove(shots);
                       },
                       10});
}

} // namespace Engine
