#pragma once
// Device input from SDL. The windowed backend passes every SDL event it
// polls to HandleSdlEvent (before the frame runs):
//
//     while (SDL_PollEvent(&e)) { Engine::HandleSdlEvent(e); ... }
//
// Touch events (normalised to the window) become touches in pixels with the
// origin at the bottom left; the left mouse button acts as one finger (mouse
// events that SDL makes up from touches are skipped); losing the window's
// focus cancels every touch and releases the mouse buttons.
#include <SDL2/SDL_events.h>

namespace Engine
{

void HandleSdlEvent(const SDL_Event& event);

} // namespace Engine
