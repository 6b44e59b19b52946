// Frame cost of the scene and UI passes on a real GL context (SDL's
// offscreen driver, llvmpipe) beside a frame that only clears, and the same
// passes on the null device. Counters: draw calls and heap allocations per
// frame (the steady state should allocate nothing).
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIPass.h"
#include "engine/ui/Widgets.h"
#include "engine/window/Window.h"

namespace
{
// Renders whole frames through one shared loop, on a GL device or on the null device, and counts
// heap allocations with a replaced operator new. Each benchmark creates its FrameRunner, selects a
// device, builds and steps its scene if it has one, and then calls RunFrames. Device and target
// size are global in Graphics, so they must be set for each benchmark, and the GL ones clear the
// device when they finish. The counter is atomic because any thread may allocate.
std::atomic<long long> allocations{0};
}

// Counting replacement of the global allocator (malloc/free underneath).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    // The default array new ends up here too, so arrays are counted; over-aligned allocations use
    // another overload and are not.
    ++allocations;
    // malloc(0) may return null, which would look like a failure, while new must return a real
    // pointer even for size 0.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace Engine;
using namespace Engine::UI;

namespace
{

// One window serves the GL benchmarks of the process. It stays null if opening fails, so the next
// one tries again.
std::unique_ptr<Window>& TheWindow()
{
    static std::unique_ptr<Window> window;
    return window;
}

// Returns false with the state already marked as skipped; the caller must then return without
// rendering.
bool UseGl(benchmark::State& state)
{
    if (!TheWindow())
    {
        // Must come before the window opens, as SDL picks its driver at start-up. The 0 leaves a
        // driver already set in the environment in place.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        TheWindow() = Window::Open({}, &error);
        if (!TheWindow())
        {
            state.SkipWithError(error.c_str());
            return false;
        }
        TheWindow()->SetVSync(false);
    }
    // Made after the window, whose GL context it needs, and anew for each benchmark.
    Graphics::SetDevice(MakeGlDevice());
    auto size = TheWindow()->DrawableSize();
    Graphics::SetTargetSize(size.x, size.y);
    return true;
}

void UseNull()
{
    Graphics::SetDevice(nullptr);
    // There is no window to ask for a size, so a fixed portrait one is used.
    Graphics::SetTargetSize(540, 960);
}

RectTransform* Ui(Transform* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size)
{
    auto* go = GameObject::Create("ui");
    go->GetTransform()->SetParent(parent, false);
    auto* rt = go->AddComponent<RectTransform>();
    // Both anchors are the same point, so the rectangle keeps a fixed size and does not stretch
    // with its parent.
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

// 40 labelled spheres, 20 boxes, a green, and a full UI canvas.
void BuildScene(int spheres, int boxes, bool ui)
{
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->GetTransform()->SetPosition({0.f, 9.f, -10.f});
    cam->GetTransform()->LookAt({0.f, 0.f, 3.f});
    GameObject::Create("Sun")->AddComponent<Light>()->GetTransform()->SetEulerAngles({50.f, 30.f, 0.f});
    auto* green = GameObject::Create("Green");
    green->GetTransform()->SetPosition({0.f, 0.f, 3.f});
    auto& m = green->AddComponent<MeshRenderer>()->GetMaterial();
    green->GetComponent<MeshRenderer>()->SetPrimitive(PrimitiveType::Plane);
    m.Stripes = true;
    for (int i = 0; i < spheres; ++i)
    {
        auto* ball = GameObject::Create("Ball");
        // Eight balls to a row: ball 39 lands at x = 7 - 3.5 = 3.5 and z = 4 * 1.5 = 6.
        ball->GetTransform()->SetPosition(
            {static_cast<float>(i % 8) - 3.5f, 0.5f, static_cast<float>(i / 8) * 1.5f});
        auto* r = ball->AddComponent<MeshRenderer>();
        r->SetPrimitive(PrimitiveType::Sphere);
        r->GetMaterial().Color = {1.f, 0.5f, 0.1f, 1.f};
        r->GetMaterial().Glossiness = 0.8f;
        ball->AddComponent<BlobShadow>();
        auto* label = GameObject::Create("Label");
        label->GetTransform()->SetParent(ball->GetTransform(), false);
        auto* t = label->AddComponent<TextMesh>();
        // Runs through the powers of two from 2 (i = 0) to 2048 (i = 10) and then starts over, so
        // labels have one to four digits.
        t->SetText(std::to_string(2 << (i % 11)));
        t->CameraOffset = 0.55f;
    }
    for (int i = 0; i < boxes; ++i)
    {
        auto* box = GameObject::Create("Box");
        // Rows of ten start behind the balls at z = 9. A height of 0.25 is half the scaled box,
        // which therefore rests on the ground.
        box->GetTransform()->SetPosition(
            {static_cast<float>(i % 10) - 4.5f, 0.25f, 9.f + static_cast<float>(i / 10)});
        box->GetTransform()->SetLocalScale({0.5f, 0.5f, 0.5f});
        box->AddComponent<MeshRenderer>()->GetMaterial().Color = {1.f, 1.f, 1.f, 1.f};
    }
    if (!ui)
        return;
    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<CanvasScaler>();
    Transform* root = canvasGo->GetTransform();
    auto* title = Ui(root, {0.5f, 1.f}, {0.f, -100.f}, {600.f, 120.f})->GetGameObject()->AddComponent<Text>();
    title->SetText("STAGE<color=#ffdd00>12</color>");
    title->SetFontSize(80.f);
    for (int i = 0; i < 8; ++i)
    {
        // Buttons are 90 high and 110 apart, leaving gaps of 20; the last one sits at 150 + 770 =
        // 920.
        auto* rt = Ui(root, {0.5f, 0.f}, {0.f, 150.f + 110.f * static_cast<float>(i)}, {400.f, 90.f});
        rt->GetGameObject()->AddComponent<Image>()->Color = {0.2f, 0.4f, 0.9f, 1.f};
        rt->GetGameObject()->AddComponent<Button>();
        auto* label = Ui(rt->GetTransform(), {0.5f, 0.5f}, {0.f, 0.f}, {400.f, 90.f})
                          ->GetGameObject()
                          ->AddComponent<Text>();
        label->SetText("Button " + std::to_string(i));
        label->SetAlignment(TextAnchor::MiddleCenter);
    }
    auto* gauge =
        Ui(root, {0.f, 0.f}, {120.f, 520.f}, {160.f, 160.f})->GetGameObject()->AddComponent<Image>();
    gauge->Type = ImageType::Filled;
    gauge->FillMethod = FillMethod::Radial360;
    // 0.6 of a full turn is a 216 degree sector.
    gauge->SetFillAmount(0.6f);
    Ui(root, {1.f, 0.f}, {-110.f, 520.f}, {80.f, 80.f})->GetGameObject()->AddComponent<Image>();
    auto* japanese =
        Ui(root, {0.5f, 1.f}, {0.f, -250.f}, {600.f, 60.f})->GetGameObject()->AddComponent<Text>();
    // Brings in glyphs outside ASCII, beside the Latin labels.
    japanese->SetText("ステージクリア！");
}

void Finish(bool gl)
{
    // On the null device there may be no GL context, so no GL function may be called.
    if (gl)
        glFinish(); // the frame is done when the (software) GPU is
}

void RunFrames(benchmark::State& state, bool gl, bool scene, bool ui)
{
    // Two warm-up frames: caches (meshes, glyphs, layouts) fill, buffers grow.
    auto frame = [&]
    {
        if (scene)
            RenderPipeline::RenderScene();
        else
        {
            // Starts and clears the frame by hand, giving the baseline that the full scene is
            // compared with.
            auto& device = Graphics::Device();
            device.BeginFrame(Graphics::Width(), Graphics::Height());
            glm::vec4 sky{0.55f, 0.8f, 0.95f, 1.f};
            device.Clear(&sky, true);
        }
        if (ui)
            UIPass::Render();
        Finish(gl);
    };
    frame();
    frame();
    // Taken after the warm-up, so one-time allocations do not count.
    long long before = allocations.load();
    for (auto _ : state)
        frame();
    // Read before the counters are written, because adding to state.counters allocates as well.
    long long allocs = allocations.load() - before;
    state.counters["draw_calls"] = RenderPipeline::LastFrameStats().DrawCalls;
    // The lower bound of 1 avoids dividing by zero if no iteration ran; 300 allocations in 100
    // frames give 3.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) /
                           static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
}

void BM_Gl_ClearOnly(benchmark::State& state)
{
    Testing::FrameRunner runner;
    if (!UseGl(state))
        return;
    RunFrames(state, true, false, false);
    // Keeps the GL device from carrying over into the next benchmark.
    Graphics::SetDevice(nullptr);
}

void BM_Gl_FullScene(benchmark::State& state)
{
    Testing::FrameRunner runner;
    if (!UseGl(state))
        return;
    BuildScene(40, 20, true);
    // One engine frame for the new components before rendering. The timed loop never steps, so the
    // scene stands still and only drawing is measured.
    runner.Step();
    RunFrames(state, true, true, true);
    Graphics::SetDevice(nullptr);
}

void BM_Null_FullScene(benchmark::State& state)
{
    Testing::FrameRunner runner;
    UseNull();
    BuildScene(40, 20, true);
    runner.Step();
    RunFrames(state, false, true, true);
}

// Draw calls against visible objects: spheres with labels, no UI.
void BM_Null_SpheresWithLabels(benchmark::State& state)
{
    Testing::FrameRunner runner;
    UseNull();
    // The argument sets the number of spheres, each with a shadow and a label, so draw_calls shows
    // how calls grow with the scene.
    BuildScene(static_cast<int>(state.range(0)), 0, false);
    runner.Step();
    RunFrames(state, false, true, false);
}

} // namespace

BENCHMARK(BM_Gl_ClearOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gl_FullScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Null_FullScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Null_SpheresWithLabels)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);
