#pragma once
// Plugs the developer tools and the framework utilities into the game:
//
//     QN::DevTools::Register();                                   // before App::Run
//     options.AddFlags = [](CLI::App& cli) { ...; QN::DevTools::AddFlags(cli); };
//
// Registers their component types for prefabs and scenes, installs the log
// viewer's overlay, and the debug console's start-up entry (which does
// nothing unless BasicConfig's debug flag is on).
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
