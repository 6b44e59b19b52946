#pragma once
// Routes pointer events to the topmost UI widget and keyboard text to the
// focused input field. Every frame the touches of the input module (device
// or scripted timeline) become pointer events; tests may also submit events
// directly. Queued events are dispatched in the BeforeUpdate phase, after
// input polling.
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

    // Queues this frame's touches of the input module as pointer events.
    static void SubmitTouches();

    static float DragThreshold; // pixels
    // Drops queued events, presses and focus (scene changes, tests).
    static void Reset();
};

} // namespace Engine::UI
