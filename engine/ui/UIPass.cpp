/*
 * Draws the canvases and connects the UI to the component registry, the modules and the frame
 * hooks. For each canvas, Render updates the layout first, then DrawGraphic converts each
 * graphic's mesh to screen positions and collects it in one shared Batcher. The Batcher issues a
 * draw when the batch key or clip changes and again at the end of the canvas. Because vertices are
 * transformed on the CPU, graphics with different matrices can share a draw. Register installs no
 * hooks itself: the module's first callback adds them and its second removes them.
 */
#include "engine/ui/UIPass.h"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameArea.h"
#include "engine/core/Module.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI
{
namespace
{

// Reused every frame: the steady state allocates nothing.
struct Batcher
{
    // Vertices already in the game area's pixels, waiting to be drawn.
    std::vector<SpriteVertex> Batch;
    // The mesh of one graphic in its local units, before its matrix is applied.
    std::vector<SpriteVertex> Scratch;
    // Key and Clip describe the vertices waiting in Batch, so they may change only while Batch is
    // empty.
    GraphicBatchKey Key;
    ClipRect Clip;
    glm::mat4 Projection{1.f};

    // Draws and empties the batch; with nothing waiting it returns at once, so callers needn't
    // check first.
    void Flush()
    {
        if (Batch.empty())
            return;
        SpriteDraw d;
        d.Vertices = Batch;
        d.Texture = Key.Texture;
        d.ViewProjection = Projection;
        d.DistanceField = Key.DistanceField;
        d.DistanceBias = Key.DistanceBias;
        if (Clip.Active)
        {
            d.Scissor = true;
            // The clip is in the game area's pixels; the scissor in the target's.
            glm::vec2 mn = glm::floor(GameArea::ToTarget(Clip.Pixels.Min)),
                      mx = glm::ceil(GameArea::ToTarget(Clip.Pixels.Max));
            // Min is rounded down and Max up, so partly covered edge pixels stay visible: 10.4 to
            // 20.2 gives x 10 and width 11.
            d.ScissorRect = {static_cast<int>(mn.x), static_cast<int>(mn.y), static_cast<int>(mx.x - mn.x),
                             static_cast<int>(mx.y - mn.y)};
        }
        Graphics::Device().Draw(d);
        Batch.clear();
    }
};

Batcher& TheBatcher()
{
    static Batcher b;
    return b;
}

// Two inactive clips match whatever their Pixels hold, so leftover rectangles don't split a batch.
bool SameClip(const ClipRect& a, const ClipRect& b)
{
    return a.Active == b.Active && (!a.Active || a.Pixels == b.Pixels);
}

// Callback for Canvas::ForEachGraphic, which passes the Batcher back through `context`. The mesh
// is built before the key is compared, so a graphic without vertices returns early and doesn't
// break up the batch around it.
void DrawGraphic(void* context, Graphic& g, RectTransform& rt, const ClipRect& clip)
{
    auto& b = *static_cast<Batcher*>(context);
    b.Scratch.clear();
    g.PopulateMesh(rt.GetRect(), b.Scratch);
    if (b.Scratch.empty())
        return;
    GraphicBatchKey key = g.BatchKey();
    if (!(key == b.Key) || !SameClip(clip, b.Clip))
    {
        // The waiting vertices belong to the old key and clip, so they have to be drawn before
        // both are replaced.
        b.Flush();
        b.Key = key;
        b.Clip = clip;
    }
    const glm::mat4& m = rt.LocalToScreenMatrix();
    for (auto v : b.Scratch)
    {
        // The w of 1 lets the matrix's translation apply. Setting z to 0 afterwards keeps the
        // vertex inside the projection's depth range whatever the matrix did to z.
        v.Position = glm::vec3(m * glm::vec4(v.Position.x, v.Position.y, 0.f, 1.f));
        v.Position.z = 0.f;
        b.Batch.push_back(v);
    }
}

} // namespace

void UIPass::Render()
{
    auto& b = TheBatcher();
    // The canvases lay out and draw in the game's area (see GameArea).
    const glm::ivec4 area = GameArea::Rect();
    // The projection starts at 0 rather than at the area's offset, because the viewport below
    // already moves the result to area.x, area.y.
    b.Projection = glm::ortho(0.f, static_cast<float>(area.z), 0.f, static_cast<float>(area.w), -1.f, 1.f);
    Graphics::Device().SetViewport(area.x, area.y, area.z, area.w);
    for (Canvas* canvas : Canvas::Sorted())
    {
        canvas->UpdateLayout();
        // The previous canvas ended with a flush, so the batch is empty and resetting the key and
        // clip can't mislabel waiting vertices.
        b.Key = {};
        b.Clip = {};
        canvas->ForEachGraphic(&DrawGraphic, &b);
        b.Flush();
    }
}

void UIPass::Register()
{
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<InputField>("InputField");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    // Static, so that both captureless callbacks reach the same ids: the first stores them and the
    // second removes those hooks.
    static FrameHooks::HookId pointer = 0, pass = 0;
    Modules::Register({"ui",
                       []
                       {
                           // After the input module's polling (order 0) in the same phase: this
                           // frame's touches become pointer events and are routed.
                           pointer = FrameHooks::Add(
                               FramePhase::BeforeUpdate,
                               []
                               {
                                   EventSystem::SubmitTouches();
                                   EventSystem::Flush();
                               },
                               50);
                           pass = FrameHooks::Add(
                               FramePhase::Render, [] { Render(); }, RenderOrder::UI);
                       },
                       []
                       {
                           FrameHooks::Remove(pointer);
                           FrameHooks::Remove(pass);
                           EventSystem::Reset();
                       },
                       20});
}

} // namespace Engine::UI
