/*
 * Keeps one process-wide record of the application's settings, active backend, fallback clipboard
 * and quit request, and serves it through static functions. Configure replaces the settings after
 * filling in missing paths, and the getters return references into that record. Quit only records
 * a request, which the main loop polls through QuitRequested and ExitCode. Clipboard calls go to
 * the backend while one is set. Opening a URL and signalling the host differ between the browser
 * and desktop builds. No lock guards the record.
 */
#include "engine/app/Application.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "engine/app/Backend.h"
#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

extern char** environ;

namespace Engine
{
namespace
{

struct State
{
    ApplicationInfo Info;
    // Not owned: whoever sets it must clear it before destroying the backend.
    Backend* ActiveBackend = nullptr;
    std::string HeadlessClipboard;
    bool QuitRequested = false;
    int ExitCode = 0;
};

std::string WithoutTrailingSlash(std::string path)
{
    // Stopping at one character keeps the root: "/data//" becomes "/data", while "/" and an empty
    // path stay as they are.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

ApplicationInfo WithDefaults(ApplicationInfo info)
{
    // The content folder is settled first because two other defaults derive from it: "game/"
    // becomes "game", which gives the data path "game" and "game/StreamingAssets". Paths already
    // given only lose trailing slashes.
    if (info.ContentDir.empty())
        info.ContentDir = "content";
    info.ContentDir = WithoutTrailingSlash(info.ContentDir);
    if (info.DataPath.empty())
        info.DataPath = info.ContentDir;
    if (info.StreamingAssetsPath.empty())
        info.StreamingAssetsPath = info.ContentDir + "/StreamingAssets";
    if (info.PersistentDataPath.empty())
        info.PersistentDataPath = Application::DefaultPersistentDataPath(info.ProductName);
    info.DataPath = WithoutTrailingSlash(info.DataPath);
    info.StreamingAssetsPath = WithoutTrailingSlash(info.StreamingAssetsPath);
    info.PersistentDataPath = WithoutTrailingSlash(info.PersistentDataPath);
    return info;
}

State& GetState()
{
    // Built on first use, so the getters have defaults even before Configure. WithDefaults runs
    // during this initialisation and so must not call GetState itself.
    static State state{WithDefaults({})};
    return state;
}

bool AllowedUrl(const std::string& url)
{
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count
    // as control characters. The prefixes below are matched in lower case only.
    for (char ch : url)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f)
            return false;
    return url.starts_with("https://") || url.starts_with("http://") || url.starts_with("mailto:");
}

} // namespace

std::string Application::DefaultPersistentDataPath(const std::string& productName)
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored. "/data/" with product "quorl" gives
    // "/data/quorl"; with neither variable usable the result is "./.local/share/quorl".
    if (xdg && *xdg == '/')
        return WithoutTrailingSlash(xdg) + "/" + productName;
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? WithoutTrailingSlash(home) : std::string(".");
    return base + "/.local/share/" + productName;
}

void Application::Configure(ApplicationInfo info)
{
    // Assigns into the existing object, so references handed out earlier stay valid and show the
    // new values. The backend and quit state are untouched.
    GetState().Info = WithDefaults(std::move(info));
}

const ApplicationInfo& Application::Info()
{
    return GetState().Info;
}

const std::string& Application::ProductName()
{
    return Info().ProductName;
}

const std::string& Application::Version()
{
    return Info().Version;
}

const char* Application::Platform()
{
#ifdef __EMSCRIPTEN__
    return "WebGL";
#else
    return "Linux";
#endif
}

const std::string& Application::ContentDir()
{
    return Info().ContentDir;
}

const std::string& Application::DataPath()
{
    return Info().DataPath;
}

const std::string& Application::StreamingAssetsPath()
{
    return Info().StreamingAssetsPath;
}

const std::string& Application::PersistentDataPath()
{
    return Info().PersistentDataPath;
}

bool Application::IsHeadless()
{
    return Info().Headless;
}

bool Application::OpenURL(const std::string& url)
{
    // Checked before the headless case, so a refused address is reported in headless runs as well.
    if (!AllowedUrl(url))
    {
        Log::Warning("OpenURL refused '{}': only http, https and mailto addresses are opened", url);
        return false;
    }
    if (IsHeadless())
    {
        Log::Info("OpenURL (headless, not opened): {}", url);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // An ad's container opens addresses itself (MRAID); a page opens a new tab.
    // clang-format off
    const int opened = EM_ASM_INT({
        const url = UTF8ToString($0);
        if (typeof mraid !== 'undefined' && mraid && typeof mraid.open === 'function') { mraid.open(url); return 1; }
        return window.open(url, '_blank') ? 1 : 0;
    }, url.c_str());
    // clang-format on
    if (!opened)
        Log::Warning("OpenURL: the browser did not open '{}' (a blocked pop-up?)", url);
    return opened != 0;
#else
    // The URL is one argument of xdg-open; no shell sees it.
    std::string program = "xdg-open";
    // argv needs writable char pointers, hence the local copies of both strings.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    {
        Log::Warning("OpenURL could not start xdg-open for '{}'", url);
        return false;
    }
    // Waiting for the child reaps it, so it doesn't remain a zombie. The detached thread does this
    // without holding up the caller, and true therefore means xdg-open was started, not that the
    // page opened.
    std::thread(
        [pid]
        {
            int status = 0;
            waitpid(pid, &status, 0);
        })
        .detach();
    return true;
#endif
}

void Application::SignalHost(const std::string& event)
{
    Log::Info("host event: {}", event);
#ifdef __EMSCRIPTEN__
    // clang-format off
    EM_ASM({ window.dispatchEvent(new CustomEvent("quorl", { detail: UTF8ToString($0) })); }, event.c_str());
    // clang-format on
#endif
}

std::string Application::Clipboard()
{
    State& state = GetState();
    // Text stored while no backend is set is not handed to a backend set later.
    return state.ActiveBackend ? state.ActiveBackend->Clipboard() : state.HeadlessClipboard;
}

void Application::SetClipboard(const std::string& text)
{
    State& state = GetState();
    if (state.ActiveBackend)
        state.ActiveBackend->SetClipboard(text);
    else
        state.HeadlessClipboard = text;
}

void Application::Quit(int exitCode)
{
    State& state = GetState();
    // The first request decides the code: Quit(1) followed by Quit(0) still exits with 1.
    if (!state.QuitRequested)
        state.ExitCode = exitCode;
    state.QuitRequested = true;
}

bool Application::QuitRequested()
{
    return GetState().QuitRequested;
}

int Application::ExitCode()
{
    return GetState().ExitCode;
}

void Application::SetBackend(Backend* backend)
{
    GetState().ActiveBackend = backend;
}

void Application::ClearQuit()
{
    // Without this reset, a second run in the same process would stop after its first frame with
    // the old exit code.
    GetState().QuitRequested = false;
    GetState().ExitCode = 0;
}

} // namespace Engine
