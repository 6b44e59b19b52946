// A sample scene for the windowed end-to-end test: a striped green with
// balls, labels, stage pieces, blob shadows and confetti; a UI canvas with a
// title, a button, a gauge, a toggle and a slider; an ImGui window. A
// scripted click (--click-at FRAME:X,Y in pixels from the top left, played
// through the input module's timeline) presses the button, which turns it
// green and relabels it. --layout FILE writes where things landed on screen
// so the test knows where to look.
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>
#include <glm/gtc/quaternion.hpp>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/DevGui.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::UI;

namespace
{

// Filled from the command line in main and read later by the frame hook in BuildScene. An empty
// LayoutFile means no report is written. ClickTopLeft keeps the flag's top-left origin, and the
// hook flips it for the UI.
struct Scripted
{
    std::int64_t ClickFrame = -1;
    glm::vec2 ClickTopLeft{0.f};
    std::string LayoutFile;
};

// At file scope because the flag callbacks write it and the frame hook reads it long after main
// has set up the options.
Scripted script;
int clicks = 0;

// The object stays without a parent, so the position and scale passed in are its final ones.
// GetMaterial hands out the renderer's own material, which is why callers can go on changing it,
// as the green does with its stripes.
GameObject* Shape(const char* name, PrimitiveType type, glm::vec3 pos, glm::vec3 scale, glm::vec4 color,
                  float gloss = 0.f)
{
    auto* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(pos);
    go->GetTransform()->SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetPrimitive(type);
    r->GetMaterial().Color = color;
    r->GetMaterial().Glossiness = gloss;
    return go;
}

// Callers pass a height of half the size (0.5 for size 1, 0.6 for size 1.2), which rests the ball
// on the green at y = 0. The shadow and the label offset scale with the ball: size 1.2 gives a
// shadow of 1.44 and an offset of 0.66, just over the 0.6 radius.
GameObject* Ball(const char* number, glm::vec3 pos, float size, glm::vec4 color, glm::vec4 textColor)
{
    auto* ball = Shape(number, PrimitiveType::Sphere, pos, glm::vec3(size), color, 0.8f);
    ball->AddComponent<BlobShadow>()->Size = size * 1.2f;
    auto* label = GameObject::Create(std::string("Label") + number);
    label->GetTransform()->SetParent(ball->GetTransform(), false);
    auto* text = label->AddComponent<TextMesh>();
    text->SetText(number);
    text->SetFontSize(0.55f);
    text->Color = textColor;
    text->CameraOffset = size * 0.55f; // in front of the ball's surface
    return ball;
}

// Both anchors get the same point, so the rectangle keeps a fixed size and does not stretch with
// its parent; position is the offset from that point. The title, anchored at the top middle with y
// = -110, hangs 110 canvas units below the top edge.
RectTransform* UiObject(const char* name, Transform* parent, glm::vec2 anchor, glm::vec2 position,
                        glm::vec2 size)
{
    auto* go = GameObject::Create(name);
    go->GetTransform()->SetParent(parent, false);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchor);
    rt->SetAnchorMax(anchor);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(size);
    return rt;
}

// The button listener and the frame hook set up here keep raw pointers to this scene's objects, so
// those objects must live as long as the callbacks can run.
void BuildScene(Scene&)
{
    auto* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    auto* cam = camera->AddComponent<Camera>();
    cam->BackgroundColor = {0.55f, 0.80f, 0.95f, 1.f};
    camera->GetTransform()->SetPosition({0.f, 7.f, -8.f});
    // From (0, 7, -8) towards (0, 0, 1) the view drops 7 over 9 units, about 38 degrees. The world
    // points in the layout report go through this camera, so moving it moves them too.
    camera->GetTransform()->LookAt({0.f, 0.f, 1.f});

    auto* sun = GameObject::Create("Sun");
    sun->AddComponent<Light>();
    sun->GetTransform()->SetEulerAngles({50.f, 30.f, 0.f});

    auto* green =
        Shape("Green", PrimitiveType::Plane, {0.f, 0.f, 2.f}, {0.8f, 1.f, 1.2f}, {0.36f, 0.72f, 0.30f, 1.f});
    auto& grass = green->GetComponent<MeshRenderer>()->GetMaterial();
    grass.Stripes = true;
    grass.StripeColor = {0.30f, 0.62f, 0.25f, 1.f};
    grass.StripeWidth = 1.f;

    // Each rail is 0.2 wide and centred 4.1 from the middle, so its inner face lies at 4.0.
    Shape("Rail", PrimitiveType::Cube, {-4.1f, 0.2f, 2.f}, {0.2f, 0.4f, 12.f}, {1.f, 1.f, 1.f, 1.f});
    Shape("Rail", PrimitiveType::Cube, {4.1f, 0.2f, 2.f}, {0.2f, 0.4f, 12.f}, {1.f, 1.f, 1.f, 1.f});
    // Raised by 0.005 so that the dark disc does not share a plane with the green at y = 0.
    Shape("Hole", PrimitiveType::Cylinder, {0.f, 0.005f, 5.f}, {0.9f, 0.005f, 0.9f},
          {0.08f, 0.1f, 0.08f, 1.f});
    Shape("HoleRim", PrimitiveType::Ring, {0.f, 0.f, 5.f}, {1.1f, 1.f, 1.1f}, {0.85f, 0.95f, 0.8f, 1.f});
    Shape("Cone", PrimitiveType::Cone, {2.5f, 0.5f, 4.f}, {0.6f, 0.5f, 0.6f}, {1.f, 0.5f, 0.1f, 1.f});
    Shape("Flag", PrimitiveType::Capsule, {0.6f, 0.8f, 5.f}, {0.08f, 0.8f, 0.08f}, {0.9f, 0.9f, 0.9f, 1.f});

    Ball("2", {-1.5f, 0.5f, 0.f}, 1.f, {0.97f, 0.95f, 0.88f, 1.f}, {0.25f, 0.2f, 0.15f, 1.f});
    // The layout report repeats this position as a literal for "redBall"; change both together.
    Ball("8", {1.5f, 0.6f, 1.f}, 1.2f, {0.90f, 0.15f, 0.10f, 1.f}, {1.f, 1.f, 1.f, 1.f});
    Ball("4", {-2.5f, 0.5f, 3.f}, 1.f, {1.f, 0.93f, 0.45f, 1.f}, {0.25f, 0.2f, 0.15f, 1.f});

    auto* confetti = GameObject::Create("Confetti");
    confetti->GetTransform()->SetPosition({0.f, 0.2f, 5.f});
    auto* ps = confetti->AddComponent<ParticleSystem>();
    // One burst of 80 at time zero, so the confetti is out from the start and lives for the 3
    // seconds set below. Play comes last, once everything is configured.
    ps->Bursts = {{0.f, 80}};
    ps->Palette = {{1.f, 0.3f, 0.3f, 1.f}, {1.f, 0.9f, 0.2f, 1.f}, {0.3f, 0.6f, 1.f, 1.f}};
    ps->StartLifetime = 3.f;
    ps->Duration = 3.f;
    ps->GravityModifier = 0.3f;
    ps->Play();

    // UI
    auto* canvasGo = GameObject::Create("Canvas");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    (void)canvas;
    canvasGo->AddComponent<RectTransform>();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->ReferenceResolution = {750.f, 1334.f};
    // Zero makes the scale follow the width alone. In the 540 pixel wide window one canvas unit is
    // 540 / 750 = 0.72 pixels, so the 420 unit button is 302.4 pixels wide.
    scaler->MatchWidthOrHeight = 0.f;
    Transform* root = canvasGo->GetTransform();

    auto* title = UiObject("Title", root, {0.5f, 1.f}, {0.f, -110.f}, {600.f, 120.f})
                      ->GetGameObject()
                      ->AddComponent<Text>();
    title->SetText("STAGE<color=#ffdd00>12</color>");
    title->SetFontName("DejaVuSans-Bold");
    title->SetFontSize(90.f);
    title->SetAlignment(TextAnchor::MiddleCenter);
    title->Color = {1.f, 1.f, 1.f, 1.f};
    title->RaycastTarget = false;

    auto* buttonRt = UiObject("NextButton", root, {0.5f, 0.f}, {0.f, 260.f}, {420.f, 140.f});
    auto* buttonImage = buttonRt->GetGameObject()->AddComponent<Image>();
    buttonImage->Color = {0.15f, 0.35f, 0.90f, 1.f};
    auto* button = buttonRt->GetGameObject()->AddComponent<Button>();
    auto* labelRt = UiObject("Label", buttonRt->GetTransform(), {0.5f, 0.5f}, {0.f, 0.f}, {420.f, 140.f});
    // Replaces the fixed anchors and size from UiObject, so the label follows the button's
    // rectangle.
    labelRt->StretchToParent();
    auto* label = labelRt->GetGameObject()->AddComponent<Text>();
    label->SetText("NEXT");
    label->SetFontName("DejaVuSans-Bold");
    label->SetFontSize(60.f);
    label->SetAlignment(TextAnchor::MiddleCenter);
    // The label covers the whole button; keeping it out of hit tests lets the pointer land on the
    // button's image.
    label->RaycastTarget = false;
    // The pointers are captured by value because the locals are gone by the time a click arrives.
    // The new text mixes scripts, and DejaVu has no Japanese glyphs, so showing it also needs
    // another font.
    button->OnClick.AddListener(
        [buttonImage, label]
        {
            ++clicks;
            buttonImage->Color = {0.10f, 0.80f, 0.20f, 1.f};
            label->SetText("次へ OK");
        });

    auto* gaugeRt = UiObject("Gauge", root, {0.f, 0.f}, {120.f, 520.f}, {160.f, 160.f});
    auto* gauge = gaugeRt->GetGameObject()->AddComponent<Image>();
    gauge->Type = ImageType::Filled;
    gauge->FillMethod = FillMethod::Radial360;
    gauge->FillOrigin = 2;
    // Leaves a quarter of the circle unfilled, so the picture shows whether the fill is honoured.
    gauge->SetFillAmount(0.75f);
    gauge->Color = {1.f, 0.55f, 0.f, 1.f};

    auto* toggleRt = UiObject("Toggle", root, {1.f, 0.f}, {-110.f, 520.f}, {80.f, 80.f});
    toggleRt->GetGameObject()->AddComponent<Image>()->Color = {1.f, 1.f, 1.f, 1.f};
    auto* toggle = toggleRt->GetGameObject()->AddComponent<Toggle>();
    auto* checkRt = UiObject("Checkmark", toggleRt->GetTransform(), {0.5f, 0.5f}, {0.f, 0.f}, {50.f, 50.f});
    auto* check = checkRt->GetGameObject()->AddComponent<Image>();
    check->Color = {0.1f, 0.1f, 0.1f, 1.f};
    toggle->Checkmark = check;
    // Set after Checkmark is assigned, so the toggle already knows its mark, and without running
    // any change listeners.
    toggle->SetIsOnWithoutNotify(true);

    auto* sliderRt = UiObject("Slider", root, {0.5f, 0.f}, {0.f, 440.f}, {500.f, 30.f});
    sliderRt->GetGameObject()->AddComponent<Image>()->Color = {0.2f, 0.2f, 0.2f, 1.f};
    auto* slider = sliderRt->GetGameObject()->AddComponent<Slider>();
    auto* fillRt = UiObject("Fill", sliderRt->GetTransform(), {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f});
    fillRt->StretchToParent();
    fillRt->GetGameObject()->AddComponent<Image>()->Color = {1.f, 0.85f, 0.1f, 1.f};
    slider->FillRect = fillRt;
    slider->SetWholeNumbers(true);
    // The maximum goes up before the value is set, so that 6 is within range when it arrives. With
    // a minimum of 0 the bar is 60% full.
    slider->SetMaxValue(10.f);
    slider->SetValue(6.f);

    Gui::DevGui::AddDrawCallback(
        []
        {
            // Forced on each frame, so neither saved window settings nor dragging can move the
            // window away from where it is expected.
            ImGui::SetNextWindowPos(ImVec2(10.f, 330.f), ImGuiCond_Always);
            ImGui::SetNextWindowSize(ImVec2(220.f, 110.f), ImGuiCond_Always);
            ImGui::Begin("Debug");
            ImGui::Text("frame %lld", static_cast<long long>(Time::FrameCount()));
            ImGui::Text("clicks %d  デバッグ", clicks);
            ImGui::End();
        });

    // Scripted input and the layout report.
    FrameHooks::Add(
        FramePhase::BeforeUpdate,
        [buttonRt, gaugeRt, camera]
        {
            std::int64_t frame = Time::FrameCount();
            // The UI counts y from the bottom. In a 960 pixel high window a click given as 270,700
            // becomes (270, 260).
            glm::vec2 p{script.ClickTopLeft.x, static_cast<float>(Screen::Height()) - script.ClickTopLeft.y};
            if (frame == script.ClickFrame)
                EventSystem::SubmitPointer({0, p, PointerPhase::Down});
            // The release comes one frame after the press and at the same point, so the event
            // system sees a full press and release on one element.
            if (frame == script.ClickFrame + 1)
                EventSystem::SubmitPointer({0, p, PointerPhase::Up});
            // Written once, on frame 3, so a run has to get that far for the file to appear.
            if (frame == 3 && !script.LayoutFile.empty())
            {
                auto* cam = camera->GetComponent<Camera>();
                // Projects a world point to pixels and flips y, giving the same top-left origin
                // that --click-at takes.
                auto screen = [&](glm::vec3 w)
                {
                    glm::vec3 s = cam->WorldToScreenPoint(w);
                    return nlohmann::json::array({s.x, static_cast<float>(Screen::Height()) - s.y});
                };
                nlohmann::json j;
                auto corners = buttonRt->ScreenCorners();
                auto gaugeCorners = gaugeRt->ScreenCorners();
                j["gauge"] = {gaugeCorners[0].x, Screen::Height() - gaugeCorners[2].y, gaugeCorners[2].x,
                              Screen::Height() - gaugeCorners[0].y};
                j["width"] = Screen::Width();
                j["height"] = Screen::Height();
                j["redBall"] = screen({1.5f, 0.6f, 1.f});
                j["greenNear"] = screen({0.f, 0.f, -1.5f});
                j["hole"] = screen({0.f, 0.f, 5.f});
                // Corners 0 and 2 are bottom left and top right, so after the flip the order is
                // left, top, right, bottom. At 540x960 with a centred pivot the button gives about
                // 118.8, 722.4, 421.2, 823.2.
                j["button"] = {corners[0].x, Screen::Height() - corners[2].y, corners[2].x,
                               Screen::Height() - corners[0].y};
                // The temporary stream closes at the end of this statement, so the file is
                // complete before the frame goes on.
                std::ofstream(script.LayoutFile) << j.dump(2);
            }
        });
}

} // namespace

// The scene builder is registered before Run, and FirstScene has to match the name it was
// registered under.
int main(int argc, char** argv)
{
    Platform::Register();
    SceneManager::RegisterSceneBuilder("RenderSample", BuildScene);
    App::Options options;
    options.ProductName = "render-sample";
    options.FirstScene = "RenderSample";
    options.Window = {"render sample", 540, 960};
    options.AddFlags = [](CLI::App& cli)
    {
        Platform::AddFlags(cli);
        cli.add_option_function<std::string>(
            "--click-at",
            [](const std::string& v)
            {
                float x = 0.f, y = 0.f;
                long long frame = 0;
                // Parsed into locals first, so a malformed value such as "12:270" (two fields, not
                // three) throws and leaves the script untouched.
                if (std::sscanf(v.c_str(), "%lld:%f,%f", &frame, &x, &y) != 3)
                    throw CLI::ValidationError("--click-at", "expected FRAME:X,Y");
                script.ClickFrame = frame;
                script.ClickTopLeft = {x, y};
            },
            "Click at pixel X,Y (from the top left) on frame FRAME");
        cli.add_option("--layout", script.LayoutFile,
                       "Write screen positions of the sample's objects as JSON");
    };
    return App::Run(argc, argv, options);
}
