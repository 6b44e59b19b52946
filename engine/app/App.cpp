#include "engine/app/App.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/app/ContentLocator.h"
#include "engine/app/HeadlessBackend.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Module.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"

namespace Engine::App
{
namespace
{

namespace fs = std::filesystem;

// Built on first use, so a registration made from another static object's constructor works in
// whatever order those are built.
BackendFactory& WindowFactory()
{
    static BackendFactory factory;
    return factory;
}

std::vector<FlagSet>& FlagSets()
{
    static std::vector<FlagSet> sets;
    return sets;
}

// Runs a module's Apply or Finish; an exception counts as a failure. The
// module's message names its flag; the set's name is added when it says nothing.
bool CallStep(const FlagSet& set, const std::function<bool(std::string&)>& step, std::string& error)
{
    // A missing step counts as success, so a set that only adds flags passes through both phases.
    if (!step)
        return true;
    try
    {
        if (step(error))
            return true;
    }
    catch (const std::exception& e)
    {
        error = fmt::format("{} flags: {}", set.Name, e.what());
    }
    catch (...)
    {
        error = fmt::format("{} flags: unknown exception", set.Name);
    }
    if (error.empty())
        error = fmt::format("{} flags: failed without saying why", set.Name);
    return false;
}

struct Flags
{
    bool Headless = false;
    std::int64_t Frames = 0;
    double FrameTime = 1.0 / 60.0;
    // --frame-time given: windowed runs step by it too (deterministic replays).
    bool FixedFrameTime = false;
    std::string DataDir;
    std::string ContentDir;
    std::string Scene;
    std::string WindowSize; // "WIDTHxHEIGHT"
    std::string FrameTimes; // file for each frame's work time, process CPU time and presentation time
};

// One frame as --frame-times writes it.
struct FrameTime
{
    double WorkMilliseconds = 0;
    double CpuMilliseconds = 0;
    // Wall-clock (Unix) seconds at presentation: set beside the time a process
    // was launched it gives the start-up to that frame.
    double PresentedAt = 0;
};

double ProcessCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One line per frame: its number, the milliseconds from its start to its
// presentation, the milliseconds of CPU the process spent in that time, and
// the wall-clock time of its presentation in Unix seconds.
void WriteFrameTimes(const std::string& file, const std::vector<FrameTime>& times)
{
    std::ofstream out(file);
    for (std::size_t i = 0; i < times.size(); ++i)
        out << fmt::format("{} {:.3f} {:.3f} {:.6f}\n", i + 1, times[i].WorkMilliseconds,
                           times[i].CpuMilliseconds, times[i].PresentedAt);
    if (!out)
        Log::Error(
            "Cannot write the frame times to '{}' (--frame-times): check the folder exists and is writable",
            file);
}

// "540x1170" → {540, 1170}; nothing for any other text.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text)
{
    int width = 0, height = 0;
    char x = 0, rest = 0;
    // The last %c matches only when text follows the height: "540x1170" gives 3 conversions and is
    // accepted, "540x1170p" gives 4 and is refused. "540x32" is refused by the lower limit of 64.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || (x != 'x' && x != 'X') ||
        width < 64 || height < 64 || width > 8192 || height > 8192)
        return std::nullopt;
    return std::pair{width, height};
}

// The folder given, else the one the search finds; `error` says why when a
// program that requires its content has none.
std::string ResolveContentDir(const std::string& preferred, const Options& options, std::string& error)
{
    std::error_code ec;
    if (!preferred.empty())
    {
        // Absolute, so file:// addresses and child processes see the same folder.
        fs::path given = fs::absolute(preferred, ec).lexically_normal();
        // Existence matters only to a program that requires content; others get the path back even
        // when there is no such folder.
        if (options.RequireContent && !fs::is_directory(given, ec))
            error = fmt::format("The content folder '{}' does not exist. Pass --content with the game's "
                                "content/ folder, or leave it out to search the usual places.",
                                given.string());
        return given.string();
    }
    const ContentSearch search = ProcessContentSearch(options.ProductName);
    if (auto found = FindContent(search))
        return found->string();
    if (options.RequireContent)
        error = ContentNotFoundMessage(search);
    // With `error` set Run stops before using this; without it the program goes on with a relative
    // folder name.
    return "content";
}

void Guarded(const char* what, const std::function<void()>& run)
{
    if (!run)
        return;
    try
    {
        run();
    }
    catch (...)
    {
        Log::WriteCurrentException(Log::Level::Error, std::string("Exception in ") + what,
                                   "unknown exception");
    }
}

// The clock of one run's frames: the time between frames, or the fixed step.
struct FrameClock
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point Previous = Clock::now();
    std::int64_t Frames = 0;
    std::vector<FrameTime> Times; // --frame-times
};

// One frame: events, the frame hooks, presentation. False once the loop ends
// (quit asked, window closed, --frames reached). `frameStart` is when it began.
bool RunOneFrame(Backend& backend, const Flags& flags, FrameClock& clock,
                 FrameClock::Clock::time_point& frameStart)
{
    frameStart = FrameClock::Clock::now();
    const double cpuStart = flags.FrameTimes.empty() ? 0.0 : ProcessCpuMilliseconds();
    if (backend.PumpEvents())
        return false;
    float delta = static_cast<float>(flags.FrameTime);
    if (!backend.IsHeadless() && clock.Frames > 0 && !flags.FixedFrameTime)
        delta = std::chrono::duration<float>(frameStart - clock.Previous).count();
    clock.Previous = frameStart;

    backend.BeginFrame();
    FrameLoop::RunFrame(delta);
    backend.EndFrame();
    ++clock.Frames;
    if (!flags.FrameTimes.empty())
        clock.Times.push_back(
            {std::chrono::duration<double, std::milli>(FrameClock::Clock::now() - frameStart).count(),
             ProcessCpuMilliseconds() - cpuStart,
             std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()});

    if (Application::QuitRequested())
        return false;
    return !(flags.Frames > 0 && clock.Frames >= flags.Frames);
}

void EndLoop(const Flags& flags, const FrameClock& clock)
{
    Log::Info("Main loop ended after {} frames", clock.Frames);
    if (!flags.FrameTimes.empty())
        WriteFrameTimes(flags.FrameTimes, clock.Times);
}

#ifndef __EMSCRIPTEN__
int Loop(Backend& backend, const Flags& flags)
{
    using Clock = FrameClock::Clock;
    FrameClock clock;
    Clock::time_point frameStart;
    while (RunOneFrame(backend, flags, clock, frameStart))
    {
        int target = Time::TargetFrameRate();
        if (!backend.IsHeadless() && !backend.PacesFrames() && target > 0)
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(1.0 / target)));
    }
    EndLoop(flags, clock);
    return Application::ExitCode();
}
#endif

// What one run keeps from its start to its end. On the desktop it lives in
// Run's frame; in the browser on the heap, as the page's animation frames
// call the loop after main has returned.
struct Session
{
    Options Given;
    Flags Parsed;
    std::vector<FlagSet> Sets;
    // Sets applied so far; they finish in reverse order, whatever ends the run.
    std::vector<const FlagSet*> Applied;
    std::unique_ptr<Backend> ActiveBackend;
    FrameClock Clock;

    int Finish(int code)
    {
        for (auto it = Applied.rbegin(); it != Applied.rend(); ++it)
        {
            std::string error;
            if (!CallStep(**it, (*it)->Finish, error))
            {
                Log::Error("{}", error);
                if (code == 0)
                    code = 1;
            }
        }
        Applied.clear();
        return code;
    }

    // Everything after the loop has ended; returns the exit code.
    int End(int loopCode)
    {
        int code = Finish(loopCode);
        FrameLoop::ResetWorld();
        Guarded("application shutdown", Given.OnShutdown);
        Modules::ShutdownAll();
        ActiveBackend->Shutdown();
        Application::SetBackend(nullptr);
        return code;
    }
};

#ifdef __EMSCRIPTEN__
// One animation frame of the page: the browser paces the loop.
void BrowserFrame(void* data)
{
    auto* session = static_cast<Session*>(data);
    FrameClock::Clock::time_point frameStart;
    if (RunOneFrame(*session->ActiveBackend, session->Parsed, session->Clock, frameStart))
        return;
    emscripten_cancel_main_loop();
    EndLoop(session->Parsed, session->Clock);
    const int code = session->End(Application::ExitCode());
    delete session;
    emscripten_force_exit(code);
}
#endif

} // namespace

void RegisterFlags(FlagSet flags)
{
    auto& sets = FlagSets();
    for (FlagSet& s : sets)
        if (s.Name == flags.Name)
        {
            // Replaced in place, so the set keeps its position and with it its turn in Apply and
            // Finish.
            s = std::move(flags);
            return;
        }
    sets.push_back(std::move(flags));
}

void RegisterFlags(std::string name, std::function<void(CLI::App&)> add)
{
    RegisterFlags(FlagSet{.Name = std::move(name), .Add = std::move(add), .Apply = {}, .Finish = {}});
}

void RegisterWindowBackendFactory(BackendFactory factory)
{
    WindowFactory() = std::move(factory);
}

bool HasWindowBackend()
{
    return static_cast<bool>(WindowFactory());
}

int Run(int argc, char** argv, const Options& options)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Run(args, options);
}

int Run(const std::vector<std::string>& args, const Options& options)
{
    auto session = std::make_unique<Session>();
    session->Given = options;
    CLI::App cli{options.ProductName + " " + options.Version, options.ProductName};
    Flags& flags = session->Parsed;
    flags.Scene = options.FirstScene;
    cli.add_flag("--headless", flags.Headless, "Run without a window, audio or GL, at a fixed frame time");
    cli.add_option("--frames", flags.Frames, "Stop after N frames (0: run until quit)")
        ->check(NonNegativeNumber());
    cli.add_option(
           "--frame-time", flags.FrameTime,
           "Seconds per frame: headless (default 1/60); in a window, a fixed step instead of the clock")
        ->check(PositiveNumber());
    cli.add_option("--data-dir", flags.DataDir, "Folder for saved data (default $XDG_DATA_HOME/<app>)");
    cli.add_option("--content", flags.ContentDir, "Game content folder");
    cli.add_option("--scene", flags.Scene, "First scene to load");
    cli.add_option(
        "--frame-times", flags.FrameTimes,
        "Write each frame's time to FILE: frame, milliseconds to presentation, process CPU milliseconds, "
        "Unix time of presentation");
    cli.add_option("--window-size", flags.WindowSize, "Window size in pixels, WIDTHxHEIGHT (e.g. 540x1170)")
        ->check(
            [](const std::string& value)
            {
                return ParseWindowSize(value)
                           ? std::string{}
                           : "expected WIDTHxHEIGHT, each 64 to 8192 pixels, got '" + value + "'";
            });
    // Copied: a module's flag callback may register further sets.
    session->Sets = FlagSets();
    const std::vector<FlagSet>& sets = session->Sets;
    for (const FlagSet& set : sets)
        if (set.Add)
            set.Add(cli);
    if (options.AddFlags)
        options.AddFlags(cli);
    AddVersionFlag(cli, options.ProductName, options.Version);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    if (const std::optional<int> done = ParseCommandLine(cli, reversed, options.ProductName))
        return *done;
    flags.FixedFrameTime = cli.count("--frame-time") > 0;

    ApplicationInfo info;
    info.ProductName = options.ProductName;
    info.Version = options.Version;
    std::string contentError;
    info.ContentDir = ResolveContentDir(
        flags.ContentDir.empty() ? options.DefaultContentDir : flags.ContentDir, options, contentError);
    if (!contentError.empty())
    {
        Log::Error("{}", contentError);
        return 1;
    }
    info.PersistentDataPath = flags.DataDir.empty() ? std::string{} : fs::absolute(flags.DataDir).string();
    info.Headless = flags.Headless;
    Application::Configure(info);

    std::error_code ec;
    fs::create_directories(Application::PersistentDataPath(), ec);
    if (ec)
        Log::Warning("Cannot create the data folder '{}': {}", Application::PersistentDataPath(),
                     ec.message());

    auto finish = [&session](int code) { return session->Finish(code); };
    for (const FlagSet& set : sets)
    {
        std::string error;
        if (!CallStep(set, set.Apply, error))
        {
            Log::Error("{}", error);
            return finish(1);
        }
        session->Applied.push_back(&set);
    }

    std::unique_ptr<Backend>& backend = session->ActiveBackend;
    if (flags.Headless)
        backend = std::make_unique<HeadlessBackend>();
    else if (WindowFactory())
        backend = WindowFactory()();
    if (!backend)
    {
        Log::Error("No window backend is available in this build; run with --headless");
        return finish(1);
    }
    std::string error;
    BackendConfig window = options.Window;
    if (auto size = ParseWindowSize(flags.WindowSize))
        std::tie(window.Width, window.Height) = *size;
    if (!backend->Init(window, error))
    {
        Log::Error("Could not open the window: {}. Run with --headless to play without one.", error);
        return finish(1);
    }
    Log::Info("{} {} starting ({}, content '{}', data '{}')", options.ProductName, options.Version,
              flags.Headless ? fmt::format("headless, {:.4f} s per frame", flags.FrameTime)
                             : std::string("windowed"),
              Application::ContentDir(), Application::PersistentDataPath());

    Application::SetBackend(backend.get());
    Application::ClearQuit();
    FrameLoop::ResetWorld();
    Modules::InitAll();
    StartupHooks::Run(RuntimeInitializeLoadType::BeforeSceneLoad);
    Guarded("application start", options.OnStart);

    if (!flags.Scene.empty())
    {
        auto load = SceneManager::LoadSceneAsync(flags.Scene);
        std::string first = flags.Scene;
        load->OnCompleted(
            [load = load.get(), first]
            {
                if (!load->Error().empty())
                {
                    Log::Error("The first scene '{}' could not be loaded: {}", first, load->Error());
                    Application::Quit(1);
                    return;
                }
                StartupHooks::Run(RuntimeInitializeLoadType::AfterSceneLoad);
            });
    }
    else
    {
        StartupHooks::Run(RuntimeInitializeLoadType::AfterSceneLoad);
    }

#ifdef __EMSCRIPTEN__
    // The page calls each frame from here on; main returns to the browser
    // without unwinding (the session is on the heap), and the last frame ends it.
    emscripten_set_main_loop_arg(&BrowserFrame, session.release(), 0, true);
    return 0;
#else
    return session->End(Loop(*backend, flags));
#endif
}

} // namespace Engine::App
