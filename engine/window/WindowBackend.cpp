#include "engine/window/WindowBackend.h"

#include <exception>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/EventSystem.h"

namespace Engine
{

bool WindowBackend::Init(const BackendConfig& config, std::string& error)
{
    WindowOptions options;
    options.Title = config.Title.empty() ? options.Title : config.Title;
    options.Width = config.Width;
    options.Height = config.Height;
    window = Window::Open(options, &error);
    if (!window)
        return false;
    try
    {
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
    Log::Info("window {}x{} ({}x{} pixels, video driver {}), {}", options.Width, options.Height, size.x,
              size.y, window->VideoDriver(), Graphics::Device().Name());

    listener = Window::AddEventListener(
        [this](const SDL_Event& e)
        {
            if (UI::EventSystem::HasExternalPointerSource())
                return;
            glm::vec2 scale = window->PixelScale();
            float height = static_cast<float>(window->WindowSize().y);
            auto toPixels = [&](int x, int y) {
                return glm::vec2(static_cast<float>(x) * scale.x, (height - static_cast<float>(y)) * scale.y);
            };
            switch (e.type)
            {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                {
                    mouseDown = true;
                    UI::EventSystem::SubmitPointer(
                        {0, toPixels(e.button.x, e.button.y), UI::PointerPhase::Down});
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                    UI::EventSystem::SubmitPointer(
                        {0, toPixels(e.motion.x, e.motion.y), UI::PointerPhase::Move});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && mouseDown)
                {
                    mouseDown = false;
                    UI::EventSystem::SubmitPointer(
                        {0, toPixels(e.button.x, e.button.y), UI::PointerPhase::Up});
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
            {
                auto size = window->DrawableSize();
                glm::vec2 p{e.tfinger.x * static_cast<float>(size.x),
                            (1.f - e.tfinger.y) * static_cast<float>(size.y)};
                UI::PointerPhase phase = e.type == SDL_FINGERDOWN ? UI::PointerPhase::Down
                                         : e.type == SDL_FINGERUP ? UI::PointerPhase::Up
                                                                  : UI::PointerPhase::Move;
                UI::EventSystem::SubmitPointer({static_cast<int>(e.tfinger.fingerId % 1000) + 1, p, phase});
                break;
            }
            case SDL_TEXTINPUT:
                UI::EventSystem::SubmitText(e.text.text);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKSPACE)
                    UI::EventSystem::SubmitBackspace();
                else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    UI::EventSystem::SubmitReturn();
                break;
            default:
                break;
            }
        });
    return true;
}

bool WindowBackend::PumpEvents()
{
    window->PollEvents();
    return window->CloseRequested();
}

void WindowBackend::BeginFrame()
{
    // A frame-rate cap paces the loop; vsync only without one.
    bool wantVsync = Time::TargetFrameRate() <= 0;
    if (wantVsync != vsync)
    {
        window->SetVSync(wantVsync);
        vsync = wantVsync;
    }
    auto size = window->DrawableSize();
    Graphics::SetTargetSize(size.x, size.y);
}

void WindowBackend::EndFrame()
{
    window->SwapBuffers();
}

void WindowBackend::Shutdown()
{
    if (listener)
        Window::RemoveEventListener(listener);
    listener = 0;
    // The GL device goes while its context is still alive.
    Graphics::SetDevice(nullptr);
    window.reset();
}

bool WindowBackend::PacesFrames() const
{
    return vsync;
}

std::string WindowBackend::Clipboard() const
{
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
