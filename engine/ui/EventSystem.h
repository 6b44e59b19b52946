#pragma once
// Routes pointer events to the topmost UI widget and keyboard text to the
// focused input field. Sources (the input module's touches and mouse, a
// scripted timeline, the window's mouse when nothing else is connected)
// submit events; they are dispatched at the start of the next frame.
#include <string>

#include "engine/ui/PointerEvents.h"

namespace Engine
{
class Object;
}

namespace Engine::UI
{

class Graphic;

struct EventSystem
{
    // Queued; dispatched by the BeforeUpdate hook (or Flush).
    static void SubmitPointer(const PointerEvent& event);
    static void SubmitText(std::string utf8);
    static void SubmitBackspace();
    static void SubmitReturn();
    // Dispatches everything queued now.
    static void Flush();
    // Dispatches one event at once.
    static void Dispatch(const PointerEvent& event);

    // The topmost raycast target under a screen point, nullptr when none.
    static Graphic* RaycastTopmost(glm::vec2 screen);
    // True when the pointer's last position (down or moving) is over a raycast target.
    static bool IsPointerOverUI(int pointerId = 0);

    static TextInputHandler* Focused();
    static void SetFocused(TextInputHandler* handler, Object* owner);

    // An outside pointer source (the input module) is connected; the window
    // then stops feeding its mouse to the UI itself.
    static bool HasExternalPointerSource();
    static void SetExternalPointerSource(bool connected);

    static float DragThreshold; // pixels
    // Drops queued events, presses and focus (scene changes, tests).
    static void Reset();
};

} // namespace Engine::UI
