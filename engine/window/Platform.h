#pragma once
// The desktop platform: the SDL2/OpenGL window backend of the main loop and
// the modules drawn on it (scene render, UI, developer GUI, audio).
//
//     Engine::Platform::Register();                 // before App::Run
//     options.AddFlags = [](CLI::App& cli) { Engine::Platform::AddFlags(cli); };
//
// Windowed, SDL mouse and touch events reach the UI as pointer events unless
// an outside pointer source (the input module) is connected; every SDL event
// also goes to Window::AddEventListener subscribers.
namespace CLI
{
class App;
}

namespace Engine::Platform
{

void Register();
// --screenshot-at FRAME:FILE (repeatable) and --safe-area X,Y,W,H.
void AddFlags(CLI::App& cli);

} // namespace Engine::Platform
