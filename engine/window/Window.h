#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context (through
// libepoxy), portrait 540×960 by default, resizable and high-DPI aware.
//
// Other modules hook in without knowing the loop:
//   - input and the developer GUI subscribe to SDL events with
//     Window::AddEventListener (they may subscribe before the window opens);
//   - rendering draws into the context between PollEvents and SwapBuffers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

union SDL_Event;
struct SDL_Window;

namespace Engine
{

struct WindowOptions
{
    int Width = 540;
    int Height = 960;
    std::string Title = "Quorl";
    bool Resizable = true;
    bool HighDpi = true;
    bool VSync = true; // turned off by the loop when a frame-rate cap is set
};

class Window
{
public:
    using ListenerId = std::uint64_t;
    using EventListener = std::function<void(const SDL_Event&)>;

    // Opens the window and makes its GL context current. Nullptr and an
    // `error` that suggests --headless when no display or GL is available.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The open window, nullptr when none (headless).
    static Window* Current();

    // Pumps SDL events to the listeners; a close request sets CloseRequested.
    void PollEvents();
    bool CloseRequested() const { return closeRequested; }
    void RequestClose() { closeRequested = true; }
    void SwapBuffers();
    void SetVSync(bool on);

    glm::ivec2 WindowSize() const;   // in screen coordinates (mouse events)
    glm::ivec2 DrawableSize() const; // in pixels (rendering)
    // Pixels per screen coordinate (2 on a high-DPI display).
    glm::vec2 PixelScale() const;

    SDL_Window* Handle() const { return window; }
    void* GlContext() const { return context; }
    const char* VideoDriver() const;

    // Listeners run in the order added, for every event of every open window;
    // one that throws is logged and the others still run (Engine::Signal).
    static ListenerId AddEventListener(EventListener listener);
    static void RemoveEventListener(ListenerId id);

private:
    Window() = default;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool closeRequested = false;
};

// Sleeps out the rest of a frame so the loop runs at most `targetFps` frames
// per second (<= 0: no cap). Keeps its own schedule so oversleeping one
// frame shortens the next wait instead of drifting.
class FrameLimiter
{
public:
    void Wait(int targetFps);

private:
    std::uint64_t nextTick = 0;
};

} // namespace Engine
