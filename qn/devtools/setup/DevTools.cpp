/*
 * Hooks the developer tools into the engine's component registry, its start-up hook and its
 * per-frame hook, and offers two command-line options that open the log viewer or the debug
 * console at a chosen frame. The options only store a frame number; the hook that runs before each
 * update compares it with the frame count and opens the overlay once it is due.
 */
#include "qn/devtools/setup/DevTools.h"

#include <cstdint>
#include <optional>

#include <CLI/CLI.hpp>

#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "qn/devtools/console/DebugConsole.h"
#include "qn/devtools/console/SafeAreaFitter.h"
#include "qn/devtools/debugmenu/DebugMenuBase.h"
#include "qn/devtools/device/DevSettings.h"
#include "qn/devtools/device/PluginManager.h"
#include "qn/devtools/logviewer/LogViewerOverlay.h"
#include "qn/log/LogViewer.h"
#include "qn/log/QNDebug.h"
#include "qn/util/ParticleComponents.h"
#include "qn/util/text/TextHelper.h"

namespace QN::DevTools
{
namespace
{
// Frames asked for on the command line. Empty when the option was not given or the request has
// been served.
std::optional<std::int64_t> openLogViewerAt;
std::optional<std::int64_t> openConsoleAt;

// The log viewer's overlay (and with it the developer GUI) joins once a
// viewer exists, which is in debug mode only: other runs never make the GUI.
void InstallOverlayForViewer()
{
    if (LogViewer::Instance() != nullptr)
        LogViewerOverlay::Install();
}

void OpenDue()
{
    // The tests below use >=, so a request for frame 0 is still served if the first call sees
    // frame 1.
    const std::int64_t frame = Engine::Time::FrameCount();
    if (openLogViewerAt && frame >= *openLogViewerAt)
    {
        // Emptied before acting, so the request fires once; otherwise a viewer closed by hand
        // would open again on the next frame.
        openLogViewerAt.reset();
        // With no viewer at the due frame the request is dropped, not kept until one appears.
        if (LogViewer* viewer = LogViewer::Instance())
            viewer->Open();
    }
    if (openConsoleAt && frame >= *openConsoleAt)
    {
        openConsoleAt.reset();
        Console::DebugConsole::SetOpen(true);
    }
}
} // namespace

void Register()
{
    Text::TextHelper::RegisterComponents();
    RegisterUtilComponents();
    RegisterDeviceComponents();
    RegisterDebugMenuComponents();
    Engine::ComponentRegistry::Register<Console::SafeAreaFitter>("SafeAreaFitter");

    // Asked through a callback because the viewer may not exist yet at registration and its shown
    // state changes during the run.
    Console::DebugConsole::SetCoveredBy(
        []
        {
            const LogViewer* viewer = LogViewer::Instance();
            return viewer != nullptr && viewer->IsShowLog();
        });
    Engine::StartupHooks::RuntimeInitializeOnLoad(
        Engine::RuntimeInitializeLoadType::AfterSceneLoad,
        []
        {
            // The basic log (and with it the viewer, in debug mode) from the first scene on.
            QNDebug::LogFormat("{0} {1} started on {2}", Engine::Application::ProductName(),
                               PluginManager::GetBundleVersion(), Engine::Application::Platform());
        });
    Engine::FrameHooks::Add(Engine::FramePhase::BeforeUpdate,
                            []
                            {
                                // Checked on every frame, since a viewer can come into being at
                                // any point of the run. It goes before OpenDue so that a viewer
                                // opened in this frame already has its overlay.
                                InstallOverlayForViewer();
                                OpenDue();
                            });
}

void AddFlags(CLI::App& cli)
{
    cli.add_option_function<std::int64_t>(
           "--open-log-viewer-at", [](std::int64_t frame) { openLogViewerAt = frame; },
           "Open the log viewer at this frame (debug mode)")
        ->check(Engine::App::NonNegativeNumber());
    cli.add_option_function<std::int64_t>(
           "--open-debug-console-at", [](std::int64_t frame) { openConsoleAt = frame; },
           "Open the debug console's panel at this frame (debug mode)")
        ->check(Engine::App::NonNegativeNumber());
}

} // namespace QN::DevTools
