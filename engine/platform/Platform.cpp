/*
 * Connects the desktop modules to App: a factory for the window backend, the render, UI, GUI and
 * audio registrations, and the command line flags. AddFlags runs later, when App supplies a
 * parser, and its callbacks turn text that fails to parse into CLI validation errors.
 */
#include "engine/platform/Platform.h"

#include <CLI/CLI.hpp>

#include "engine/app/App.h"
#include "engine/audio/AudioSource.h"
#include "engine/gui/DevGui.h"
#include "engine/input/Input.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UIPass.h"
#include "engine/window/WindowBackend.h"

namespace Engine::Platform
{

void Register()
{
    App::RegisterWindowBackendFactory([] { return std::make_unique<WindowBackend>(); });
    RenderPipeline::Register();
    UI::UIPass::Register();
    Gui::DevGui::Register();
    AudioSource::Register();
    Input::RegisterFlags();
    App::RegisterFlags("window", AddFlags);
}

void AddFlags(CLI::App& cli)
{
    // CLI11 throws when an option name is added twice. This one flag stands for both, so
    // --safe-area is skipped with it.
    if (cli.get_option_no_throw("--screenshot-at"))
        return;
    // A vector option would otherwise swallow the arguments after it; allow_extra_args(false)
    // limits each occurrence to one value, so several frames need the flag repeated.
    cli.add_option_function<std::vector<std::string>>(
           "--screenshot-at",
           [](const std::vector<std::string>& values)
           {
               for (const auto& v : values)
               {
                   std::string error;
                   auto request = Screenshot::Parse(v, &error);
                   if (!request)
                       throw CLI::ValidationError("--screenshot-at", error);
                   Screenshot::Request(*request);
               }
           },
           "Write a PNG of frame FRAME to FILE (FRAME:FILE, repeatable)")
        ->allow_extra_args(false);
    cli.add_option_function<std::string>(
        "--safe-area",
        [](const std::string& value)
        {
            std::string error;
            auto area = UI::Screen::ParseSafeArea(value, &error);
            if (!area)
                throw CLI::ValidationError("--safe-area", error);
            UI::Screen::SetSafeAreaOverride(area);
        },
        "Pretend the screen's safe area is X,Y,WIDTH,HEIGHT pixels (notched layouts)");
}

} // namespace Engine::Platform
