#pragma once
// The desktop platform: the SDL2/OpenGL window backend of the main loop and
// the modules drawn on it (scene render, UI, developer GUI, audio).
//
//     Engine::Platform::Register();                 // before App::Run
//     options.AddFlags = [](CLI::App& cli) { Engine::Platform::AddFlags(cli); };
//
// Windowed, every SDL event goes to the input module (whose touches the UI
// routes to widgets) and to Window::AddEventListener subscribers (the
// developer GUI).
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
