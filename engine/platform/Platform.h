#pragma once
// The desktop platform: the SDL2/OpenGL window backend of the main loop and
// the modules drawn on it (scene render, UI, developer GUI, audio).
//
//     Engine::Platform::Register();                 // before App::Run
//
// Register() also registers the platform's flags and the input flags
// (--input, --record) with App::RegisterFlags.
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
// --screenshot-at FRAME:FILE (repeatable) and --safe-area X,Y,W,H. Does
// nothing when `cli` has them already, so a game that still adds them through
// Options::AddFlags after Register() gets them once.
void AddFlags(CLI::App& cli);

} // namespace Engine::Platform
