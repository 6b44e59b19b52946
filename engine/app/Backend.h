#pragma once
// What the main loop needs from a platform: a window (or none), events, and
// frame presentation. The headless backend is built in; the windowed one is
// registered by the render module (App::RegisterWindowBackendFactory).
#include <string>

namespace Engine
{

struct BackendConfig
{
    std::string Title;
    int Width = 450;
    int Height = 800;
};

class Backend
{
public:
    virtual ~Backend() = default;

    // False with `error` set when the platform cannot start (no display, ...).
    virtual bool Init(const BackendConfig& config, std::string& error) = 0;
    // Handles pending platform events; true when the user asked to quit.
    virtual bool PumpEvents() = 0;
    virtual void BeginFrame() = 0;
    // Presents the frame drawn by the Render hooks.
    virtual void EndFrame() = 0;
    virtual void Shutdown() = 0;

    virtual bool IsHeadless() const = 0;
    // True when EndFrame already waits for the display (vsync); the loop then
    // does not sleep for the frame-rate cap.
    virtual bool PacesFrames() const { return false; }
    virtual std::string Clipboard() const { return {}; }
    virtual void SetClipboard(const std::string&) {}
};

} // namespace Engine
