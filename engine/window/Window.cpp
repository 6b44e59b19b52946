/*
 * Starts SDL video, owns the window with its GL context, passes events to subscribers and paces
 * frames under a cap. Open publishes the window through CurrentWindow only after its last check
 * has passed, and the destructor withdraws it. The listeners belong to the process rather than to
 * a Window, so a subscription can be made before a window opens and outlives it. FrameLimiter is
 * independent of Window and works from SDL's performance counter alone.
 */
#include "engine/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/render/Gl.h"

namespace Engine
{
namespace
{

// Built on first use, so subscribing works even during the static initialisation of another source
// file.
Signal<const SDL_Event&>& Listeners()
{
    static Signal<const SDL_Event&> listeners("window event listener");
    return listeners;
}

// A non-owning pointer: the caller of Window::Open holds the window, and ~Window clears this
// entry.
Window*& CurrentWindow()
{
    static Window* current = nullptr;
    return current;
}

std::string NoWindowMessage(const std::string& what)
{
    return what + ". No display or OpenGL 3.3 is available here: run with --headless, or set DISPLAY "
                  "(or SDL_VIDEODRIVER=offscreen, or use xvfb-run -a).";
}

} // namespace

// A failing step returns through `fail`; once `w` exists, its destructor releases what was created
// so far. The GL attributes must be set before the window and context are created, since SDL
// applies them at that point.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error)
{
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window>
    {
        if (error)
            *error = NoWindowMessage(what);
        return nullptr;
    };
    if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO))
    {
        // The hint turns high DPI off, so its value is the inverse of the option.
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, options.HighDpi ? "0" : "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return fail(std::string("cannot start SDL video: ") + SDL_GetError());
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2 on the page's canvas.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // The canvas antialiases itself (a multisampled WebGL back buffer); the
    // device then draws into it directly.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (options.Resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (options.HighDpi)
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    // The constructor is private, which rules out std::make_unique. From here on `w` owns each
    // handle as soon as it is stored.
    std::unique_ptr<Window> w(new Window());
    // A configured width or height of 0 or less becomes 1.
    w->window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 std::max(1, options.Width), std::max(1, options.Height), flags);
    if (!w->window)
        return fail(std::string("cannot open a window: ") + SDL_GetError());
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context)
        return fail(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->window, w->context);
#ifndef __EMSCRIPTEN__
    // The version is encoded as 10 * major + minor, so 33 means 3.3. The query needs a current
    // context and therefore follows SDL_GL_MakeCurrent.
    if (epoxy_gl_version() < 33)
        return fail("the OpenGL context is older than 3.3");
#endif
    w->SetVSync(options.VSync);
    // Enables the SDL_TEXTINPUT events that carry typed text.
    SDL_StartTextInput();
    CurrentWindow() = w.get();
    return w;
}

// Also runs on a half-built window when Open fails, hence the null checks. The context is deleted
// before the window it was created for.
Window::~Window()
{
    if (CurrentWindow() == this)
        CurrentWindow() = nullptr;
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window* Window::Current()
{
    return CurrentWindow();
}

// Empties the whole queue. The close flag is set before the event is emitted, so listeners
// handling that event already see CloseRequested return true.
void Window::PollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            closeRequested = true;
        Listeners().Emit(event);
    }
}

void Window::SwapBuffers()
{
    SDL_GL_SwapWindow(window);
}

// SDL sets the interval on the current GL context, so this window's context must be current.
void Window::SetVSync(bool on)
{
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

glm::ivec2 Window::WindowSize() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::DrawableSize() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

glm::vec2 Window::PixelScale() const
{
    auto ws = WindowSize();
    auto ds = DrawableSize();
    // A window without area would divide by zero, so it reports a scale of 1. Otherwise 1080x1920
    // pixels over a 540x960 window gives (2, 2).
    if (ws.x <= 0 || ws.y <= 0)
        return {1.f, 1.f};
    return glm::vec2(ds) / glm::vec2(ws);
}

const char* Window::VideoDriver() const
{
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "none";
}

Window::ListenerId Window::AddEventListener(EventListener listener)
{
    return Listeners().Add(std::move(listener));
}

void Window::RemoveEventListener(ListenerId id)
{
    Listeners().Remove(id);
}

void FrameLimiter::Wait(int targetFps)
{
    if (targetFps <= 0)
    {
        // Forgets the schedule, so a cap set later starts from the current time.
        nextTick = 0;
        return;
    }
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const std::uint64_t period = frequency / static_cast<std::uint64_t>(targetFps);
    std::uint64_t now = SDL_GetPerformanceCounter();
    // nextTick still holds the end of the previous slot. With a period of 10 and nextTick 100,
    // arriving at 104 keeps the schedule and waits until 110, while arriving at 115 restarts it
    // and waits until 125.
    if (nextTick == 0 || now > nextTick + period)
        nextTick = now; // first frame, or far behind: restart the schedule
    nextTick += period;
    while ((now = SDL_GetPerformanceCounter()) < nextTick)
    {
        // SDL_Delay may oversleep, so the sleep stops about a millisecond early and the loop spins
        // through the rest: with 5.4 ms left, it sleeps for 4.
        std::uint64_t remainingMs = (nextTick - now) * 1000 / frequency;
        if (remainingMs > 1)
            SDL_Delay(static_cast<Uint32>(remainingMs - 1));
    }
}

} // namespace Engine
