#pragma once
// No window, no events: frames run back to back at a fixed frame time.
#include "engine/app/Backend.h"

namespace Engine
{

class HeadlessBackend final : public Backend
{
public:
    bool Init(const BackendConfig&, std::string&) override { return true; }
    bool PumpEvents() override { return false; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void Shutdown() override {}
    bool IsHeadless() const override { return true; }
    std::string Clipboard() const override { return clipboard; }
    void SetClipboard(const std::string& text) override { clipboard = text; }

private:
    // Kept in-process so copy/paste code paths behave the same headless.
    std::string clipboard;
};

} // namespace Engine
