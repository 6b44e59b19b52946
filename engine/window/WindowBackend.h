#pragma once
// The main loop's windowed backend: opens the window, installs the GL
// device, pumps events (to the input module and the UI's text input),
// sizes the frame target, paces and presents frames.
#include <memory>

#include "engine/app/Backend.h"
#include "engine/window/Window.h"

namespace Engine
{

class WindowBackend final : public Backend
{
public:
    bool Init(const BackendConfig& config, std::string& error) override;
    bool PumpEvents() override;
    void BeginFrame() override;
    void EndFrame() override;
    void Shutdown() override;
    bool IsHeadless() const override { return false; }
    bool PacesFrames() const override;
    std::string Clipboard() const override;
    void SetClipboard(const std::string& text) override;

private:
    std::unique_ptr<Window> window;
    Window::ListenerId listener = 0;
    bool vsync = true;
};

} // namespace Engine
