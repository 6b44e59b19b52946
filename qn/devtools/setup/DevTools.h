#pragma once
// Plugs the developer tools and the framework utilities into the game:
//
//     QN::DevTools::Register();                                   // before App::Run
//     options.AddFlags = [](CLI::App& cli) { ...; QN::DevTools::AddFlags(cli); };
//
// Registers their component types for prefabs and scenes and installs the log
// viewer's overlay. The game's own debug-console options and their start-up
// entry live beside the app (app/debugconsole) and are installed by app/main.
namespace CLI
{
class App;
}

namespace QN::DevTools
{

void Register();

// --open-log-viewer-at FRAME and --open-debug-console-at FRAME: open the
// overlays at that frame (windowed runs and screenshots without a finger).
void AddFlags(CLI::App& cli);

} // namespace QN::DevTools
