#pragma once
// The application's entry point and main loop.
//
// Flags: --headless, --frames N (stop after N frames), --frame-time S (fixed
// frame time when headless, default 1/60), --data-dir DIR (persistent data),
// --content DIR, --scene NAME (first scene). The loop ends on Application::Quit,
// the window being closed or after --frames.
//
// Engine modules add their own flags with RegisterFlags (at their
// registration); those are parsed with the engine's and the game's.
//
// Start-up: flags parsed, module flag sets applied (a failure ends the run
// with exit code 1 before anything starts), modules Init, BeforeSceneLoad
// hooks, Options::OnStart, first scene requested (built at the start of
// frame 1), AfterSceneLoad hooks once it is loaded (or at once without a
// first scene). Shutdown: the world is destroyed,
// Options::OnShutdown, modules Shutdown, backend Shutdown; module flag sets
// finish as soon as the loop has ended.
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
    // Without --content or DefaultContentDir the content folder is searched
    // (ContentLocator.h); when none is found, a program that needs it stops
    // with exit code 1 and says where it looked.
    bool RequireContent = false;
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

// Flags an engine module contributes to every App::Run.
struct FlagSet
{
    std::string Name; // registering a name again replaces the earlier set
    // Adds the flags to the parser; each run has a new parser.
    std::function<void(CLI::App&)> Add;
    // After parsing, before the window opens and the first frame: acts on the
    // parsed values. False with `error` set ends the run with exit code 1.
    std::function<bool(std::string& error)> Apply;
    // Once the main loop has ended (or start-up failed after Apply): writes
    // results and undoes Apply. False with `error` set is logged and turns a
    // successful exit code into 1.
    std::function<bool(std::string& error)> Finish;
};

void RegisterFlags(FlagSet flags);
// A set that only adds flags (their callbacks act while parsing).
void RegisterFlags(std::string name, std::function<void(CLI::App&)> add);

using BackendFactory = std::function<std::unique_ptr<Backend>()>;
void RegisterWindowBackendFactory(BackendFactory factory);
bool HasWindowBackend();

} // namespace Engine::App
