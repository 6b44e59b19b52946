/*
 * Ties the main loop to the window, the graphics device, input and the UI's text events. Init
 * opens the window, creates the device on its context and subscribes to events, and Shutdown
 * undoes these steps in reverse. The per-frame methods use the window unchecked, so they may run
 * only between a successful Init and Shutdown. `vsync` remembers the setting last applied, which
 * BeginFrame compares against and PacesFrames reports.
 */
#include "engine/window/WindowBackend.h"

#include <exception>

#include <SDL.h>

#include "engine/core/GameArea.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/EventSystem.h"

namespace Engine
{

// On failure `error` is filled and no window is left behind. The subscription comes last, so a
// failed Init has no listener to remove.
bool WindowBackend::Init(const BackendConfig& config, std::string& error)
{
    WindowOptions options;
    // An empty title in the config keeps the default from WindowOptions.
    options.Title = config.Title.empty() ? options.Title : config.Title;
    options.Width = config.Width;
    options.Height = config.Height;
    window = Window::Open(options, &error);
    if (!window)
        return false;
    try
    {
        // Needs the GL context that Window::Open made current. An exception from here becomes the
        // `error` text and a false return.
        Graphics::SetDevice(MakeGlDevice());
    }
    catch (const std::exception& e)
    {
        error = e.what();
        window.reset();
        return false;
    }
    auto size = window->DrawableSize();
    Graphics::SetTargetSize(size.x, size.y);
    Log::Info("window {}x{} ({}x{} pixels, video driver {}, {}x multisampling), {}", options.Width,
              options.Height, size.x, size.y, window->VideoDriver(), Graphics::Device().Samples(),
              Graphics::Device().Name());
    if (const glm::ivec4 area = GameArea::Rect(); area.z != size.x || area.w != size.y)
        Log::Info("game area {}x{} at {},{} (bars beside it)", area.z, area.w, area.x, area.y);

    // Every SDL event goes to the input module (touches, the mouse as a
    // finger); text and editing keys go to the focused UI input field.
    listener = Window::AddEventListener(
        [](const SDL_Event& e)
        {
            // Input sees every event first, including those passed on to the UI below. SDL repeats
            // SDL_KEYDOWN while a key is held and repeats aren't filtered, so holding Backspace
            // keeps deleting.
            HandleSdlEvent(e);
            if (e.type == SDL_TEXTINPUT)
                UI::EventSystem::SubmitText(e.text.text);
            else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE)
                UI::EventSystem::SubmitBackspace();
            else if (e.type == SDL_KEYDOWN &&
                     (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))
                UI::EventSystem::SubmitReturn();
        });
    return true;
}

// Polls before reading the flag, so a close request is reported by the same call that received it.
bool WindowBackend::PumpEvents()
{
    window->PollEvents();
    return window->CloseRequested();
}

void WindowBackend::BeginFrame()
{
    // A frame-rate cap paces the loop; vsync only without one. In the
    // browser the page's animation frames always pace it.
#ifdef __EMSCRIPTEN__
    bool wantVsync = true;
#else
    bool wantVsync = Time::TargetFrameRate() <= 0;
#endif
    // Touches the swap interval only on a change: setting a cap of 60 on the desktop turns vsync
    // off once, and later frames skip this.
    if (wantVsync != vsync)
    {
        window->SetVSync(wantVsync);
        vsync = wantVsync;
    }
    // Read anew each frame, so a resize reaches both rendering and input. Both get drawable
    // pixels, not window coordinates.
    auto size = window->DrawableSize();
    Graphics::SetTargetSize(size.x, size.y);
    Input::SetScreenSize(size);
}

// The device has to finish its frame before the swap presents it.
void WindowBackend::EndFrame()
{
    Graphics::Device().EndFrame();
    window->SwapBuffers();
}

void WindowBackend::Shutdown()
{
    // An id of 0 means there is no subscription.
    if (listener)
        Window::RemoveEventListener(listener);
    listener = 0;
    // The counters live in the device, so they are read before it is dropped below.
    if (const std::uint64_t reused = Graphics::Device().ReusedFrames(); reused > 0)
        Log::Info("{} frames drew exactly what the one before drew and were only presented again", reused);
    if (const std::uint64_t partial = Graphics::Device().PartialFrames(); partial > 0)
        Log::Info("{} frames redrew only where they differ from the one before", partial);
    // The GL device goes while its context is still alive.
    Graphics::SetDevice(nullptr);
    window.reset();
}

// Changes only in BeginFrame, so a new frame-rate cap shows here after the next frame has begun.
bool WindowBackend::PacesFrames() const
{
    return vsync;
}

std::string WindowBackend::Clipboard() const
{
    // SDL returns an allocated string that the caller must release with SDL_free, so the text is
    // copied first. Null becomes an empty string.
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void WindowBackend::SetClipboard(const std::string& text)
{
    SDL_SetClipboardText(text.c_str());
}

} // namespace Engine
