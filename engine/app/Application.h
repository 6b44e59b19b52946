#pragma once
// Facts about the running application and requests to it: paths, platform,
// version, headless or windowed, opening URLs, the clipboard and quitting.
// App::Run fills these from its options and flags; tests may Configure them.
#include <string>

namespace Engine
{

class Backend;

struct ApplicationInfo
{
    std::string ProductName = "quorl";
    std::string Version = "1.0.0";
    std::string ContentDir;          // game content (scenes, resources)
    std::string DataPath;            // the game's data files; defaults to ContentDir
    std::string StreamingAssetsPath; // defaults to <ContentDir>/StreamingAssets
    std::string
        PersistentDataPath; // user data; defaults to $XDG_DATA_HOME/<product> or ~/.local/share/<product>
    bool Headless = true;
};

struct Application
{
    static void Configure(ApplicationInfo info); // fills defaults for empty paths
    static const ApplicationInfo& Info();

    static const std::string& ProductName();
    static const std::string& Version();
    static const char* Platform(); // "Linux", "WebGL" in the browser
    static const std::string& ContentDir();
    static const std::string& DataPath();
    static const std::string& StreamingAssetsPath();
    static const std::string& PersistentDataPath();
    static bool IsHeadless();

    // Opens an http(s) or mailto URL with the desktop's handler (no shell
    // involved). False when headless, for other schemes, or when it fails.
    static bool OpenURL(const std::string& url);

    // Tells the program's host about `event`: in the browser a "quorl" DOM
    // event on the window (detail: the text), which the page acts on (a
    // playable ad's end card); elsewhere a log line.
    static void SignalHost(const std::string& event);

    // The system clipboard when windowed; in-process text when headless.
    static std::string Clipboard();
    static void SetClipboard(const std::string& text);

    // Ends the main loop after the current frame; Run returns `exitCode`.
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();

    // Used by App::Run.
    static void SetBackend(Backend* backend);
    static void ClearQuit();

    // $XDG_DATA_HOME/<product> or ~/.local/share/<product>.
    static std::string DefaultPersistentDataPath(const std::string& productName);
};

} // namespace Engine
