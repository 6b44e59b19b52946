#pragma once
// The application's entry point and main loop.
//
// Flags: --headless, --frames N (stop after N frames), --frame-time S (fixed
// frame time when headless, default 1/60), --data-dir DIR (persistent data),
// --content DIR, --scene NAME (first scene). The loop ends on Application::Quit,
// the window being closed or after --frames.
//
// Start-up: modules Init, BeforeSceneLoad hooks, Options::OnStart, first scene
// requested (built at the start of frame 1), AfterSceneLoad hooks once it is
// loaded (or at once without a first scene). Shutdown: the world is destroyed,
// Options::OnShutdown, modules Shutdown, backend Shutdown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <CLI/App.hpp>

#include "engine/app/Backend.h"

namespace Engine::App
{

struct Options
{
    std::string ProductName = "quorl";
    std::string Version = "1.0.0";
    std::string FirstScene; // --scene overrides
    std::string DefaultContentDir;
    BackendConfig Window{"quorl", 450, 800};
    // Extra flags of the game; parsed with the engine's.
    std::function<void(CLI::App&)> AddFlags;
    std::function<void()> OnStart;
    std::function<void()> OnShutdown;
};

// Returns the process exit code (0, the code given to Application::Quit, 1 on
// start-up failure, CLI11's code for bad flags).
int Run(int argc, char** argv, const Options& options = {});
// The same with arguments without the program name (tests).
int Run(const std::vector<std::string>& args, const Options& options = {});

using BackendFactory = std::function<std::unique_ptr<Backend>()>;
void RegisterWindowBackendFactory(BackendFactory factory);
bool HasWindowBackend();

} // namespace Engine::App
