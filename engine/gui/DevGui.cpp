#include "engine/gui/DevGui.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameArea.h"
#include "engine/core/Log.h"
#include "engine/core/Module.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiDrawKey.h"
#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/window/Window.h"

namespace Engine::Gui
{
namespace
{

struct Entry
{
    DevGui::CallbackId Id;
    int Order;
    std::function<void()> Draw;
};

struct State
{
    std::vector<Entry> Callbacks;
    std::vector<Entry> Running;
    DevGui::CallbackId LastId = 0;
    bool Active = false;
    bool Drawing = false;
    std::optional<ScriptedMouse> Mouse;
    glm::vec2 LastScriptedPosition{-1.f, -1.f};
    Window::ListenerId EventListener = 0;
    FrameHooks::HookId Hook = 0;
    // The Japanese glyphs (thousands of them) are rasterised only once a
    // frame shows something; until then a Latin atlas lets frames run.
    bool JapaneseLoaded = false;
};

State& S()
{
    static State s;
    return s;
}

// A point in pixels (origin bottom left) in GUI coordinates (origin top left).
glm::vec2 ToGui(glm::vec2 pixels)
{
    glm::vec2 scale{1.f};
    if (Window* w = Window::Current(); w && S().Drawing)
        scale = w->PixelScale();
    return {pixels.x / scale.x, (static_cast<float>(Graphics::Height()) - pixels.y) / scale.y};
}

// (Re)builds the font atlas: DejaVu Sans, with the Japanese common range
// merged in when `japanese`.
void LoadFonts(bool japanese)
{
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    auto regular = FontLibrary::FindFontFile(FontLibrary::DefaultFont);
    if (!regular)
    {
        Log::Error("developer GUI: font '{}' not found (install fonts-dejavu-core); using the built-in font",
                   FontLibrary::DefaultFont);
        io.Fonts->AddFontDefault();
    }
    else
    {
        // Latin, general punctuation, arrows, box drawing, geometric shapes
        // ("●", "■", "▶") and other symbols the logs and menus use.
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0x2190, 0x21FF,
                                         0x2500, 0x25FF, 0x2600, 0x26FF, 0};
        io.Fonts->AddFontFromFileTTF(regular->c_str(), 16.f, nullptr, ranges);
    }
    if (regular && japanese)
    {
        if (auto jp = FontLibrary::FindFontFile(FontLibrary::JapaneseFont))
        {
            ImFontConfig merge;
            merge.MergeMode = true;
            merge.OversampleH = 1; // ideographs need no horizontal subpixel positioning
            io.Fonts->AddFontFromFileTTF(jp->c_str(), 16.f, &merge, io.Fonts->GetGlyphRangesJapanese());
        }
        else
            Log::Error("developer GUI: Japanese font '{}' not found (install fonts-vlgothic); Japanese shows "
                       "as boxes",
                       FontLibrary::JapaneseFont);
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h); // builds the atlas NewFrame needs
}

// Adds the Japanese glyphs between frames; the drawing backend's font
// texture is made again from the new atlas.
void LoadJapaneseGlyphs()
{
    auto& s = S();
    LoadFonts(true);
    if (s.Drawing)
    {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    s.JapaneseLoaded = true;
}

} // namespace

DevGui::CallbackId DevGui::AddDrawCallback(std::function<void()> draw, int order)
{
    auto& s = S();
    Entry e{++s.LastId, order, std::move(draw)};
    auto at = std::upper_bound(s.Callbacks.begin(), s.Callbacks.end(), order,
                               [](int o, const Entry& x) { return o < x.Order; });
    s.Callbacks.insert(at, std::move(e));
    return s.LastId;
}

void DevGui::RemoveDrawCallback(CallbackId id)
{
    std::erase_if(S().Callbacks, [&](const Entry& e) { return e.Id == id; });
}

bool DevGui::IsActive()
{
    return S().Active;
}

bool DevGui::HasJapaneseGlyphs()
{
    return S().Active && S().JapaneseLoaded;
}

bool DevGui::IsDrawing()
{
    return S().Drawing;
}

bool DevGui::WantsPointer()
{
    return S().Active && ImGui::GetIO().WantCaptureMouse;
}

bool DevGui::Covers(glm::vec2 pixels)
{
    if (!S().Active)
        return false;
    const glm::vec2 p = ToGui(pixels);
    const ImVec2 point{p.x, p.y};
    // The windows of the last frame (this frame's are not built yet when
    // touches arrive), as ImGui's own hover test sees them.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (window->Active && !window->Hidden && !(window->Flags & ImGuiWindowFlags_NoInputs) &&
            window->ParentWindow == nullptr && window->Rect().Contains(point))
            return true;
    return false;
}

bool DevGui::WantsKeyboard()
{
    return S().Active && ImGui::GetIO().WantCaptureKeyboard;
}

void DevGui::SetScriptedMouse(std::optional<ScriptedMouse> mouse)
{
    S().Mouse = mouse;
}

void DevGui::Start()
{
    auto& s = S();
    if (s.Active)
        return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    LoadFonts(false);
    s.JapaneseLoaded = false;
    Window* window = Window::Current();
    if (window && Graphics::Device().DrawsPixels())
    {
        ImGui_ImplSDL2_InitForOpenGL(window->Handle(), window->GlContext());
#ifdef __EMSCRIPTEN__
        ImGui_ImplOpenGL3_Init("#version 300 es");
#else
        ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
        s.EventListener =
            Window::AddEventListener([](const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); });
        s.Drawing = true;
    }
    else
        s.Drawing = false;
    s.Active = true;
    // Touches that begin over a developer window are the GUI's, not the game's.
    // Touches are in the game area's pixels, the overlays span the whole target.
    Input::SetOverlayClaim([](glm::vec2 pixels) { return Covers(GameArea::ToTarget(pixels)); });
}

void DevGui::Stop()
{
    auto& s = S();
    if (!s.Active)
        return;
    Input::SetOverlayClaim(nullptr);
    if (s.Drawing)
    {
        Window::RemoveEventListener(s.EventListener);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
    s.Active = false;
    s.Drawing = false;
}

void DevGui::RunFrame()
{
    auto& s = S();
    if (!s.Active)
        return;
    ImGuiIO& io = ImGui::GetIO();
    if (s.Drawing)
    {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
    }
    else
    {
        io.DisplaySize =
            ImVec2(static_cast<float>(Graphics::Width()), static_cast<float>(Graphics::Height()));
        float dt = Time::UnscaledDeltaTime();
        io.DeltaTime = dt > 0.f ? dt : 1.f / 60.f;
    }
    std::optional<ScriptedMouse> mouse = s.Mouse;
    if (!mouse && Input::HasTimeline())
    {
        // A scripted input timeline drives the GUI too: its first finger is the mouse.
        ScriptedMouse m;
        const auto& touches = Input::AllTouches();
        if (!touches.empty())
        {
            const Touch& t = touches.front();
            m.Position = ToGui(t.Position);
            m.Down = t.Phase != TouchPhase::Ended && t.Phase != TouchPhase::Canceled;
            s.LastScriptedPosition = m.Position;
        }
        else
            m.Position = s.LastScriptedPosition;
        mouse = m;
    }
    if (mouse)
    {
        // 1.86 has no input queue: override what the backend read.
        io.MousePos = ImVec2(mouse->Position.x, mouse->Position.y);
        io.MouseDown[0] = mouse->Down;
    }
    ImGui::NewFrame();
    s.Running = s.Callbacks; // callbacks may add or remove callbacks
    for (auto& e : s.Running)
    {
        try
        {
            e.Draw();
        }
        catch (const std::exception& ex)
        {
            Log::Error("Exception in developer GUI callback {}: {}", e.Id, ex.what());
        }
        catch (...)
        {
            Log::Error("Exception in developer GUI callback {}: unknown exception", e.Id);
        }
    }
    ImGui::Render();
    const ImDrawData* drawn = ImGui::GetDrawData();
    if (!s.JapaneseLoaded && drawn != nullptr && drawn->TotalVtxCount > 0)
    {
        // The first frame that shows anything: its text was laid out without
        // the Japanese glyphs, so it is not drawn; the next frame has them.
        LoadJapaneseGlyphs();
        return;
    }
    if (s.Drawing && drawn != nullptr && drawn->TotalVtxCount > 0)
    {
        // After the scene's draws; the device may hold it until the frame
        // ends (the draw data lasts until the next frame's) or skip it when
        // the frame is the last one again.
        const std::uint64_t key = DrawDataKey(*drawn) ^ (s.JapaneseLoaded ? 0x9e3779b97f4a7c15ull : 0);
        Graphics::Device().DrawOverlay(key, DrawDataBounds(*drawn),
                                       [] { ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData()); });
    }
}

void DevGui::Register()
{
    Modules::Register({"gui",
                       []
                       {
                           // The context (fonts, GL objects, cursors) is made on the first
                           // frame an overlay draws, so a run without one never pays for it.
                           S().Hook = FrameHooks::Add(
                               FramePhase::Render,
                               []
                               {
                                   if (!S().Active && S().Callbacks.empty())
                                       return;
                                   Start();
                                   RunFrame();
                               },
                               RenderOrder::Gui);
                       },
                       []
                       {
                           FrameHooks::Remove(S().Hook);
                           Stop();
                       },
                       40});
}

} // namespace Engine::Gui
