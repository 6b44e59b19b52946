#pragma once
// Pointer events for UI widgets. Touches and the mouse reach the UI as
// PointerEvents (screen pixels, origin bottom left) submitted to the
// EventSystem; widgets (and game components) implement PointerHandler.
#include <string>

#include <glm/glm.hpp>

namespace Engine
{
class GameObject;
}

namespace Engine::UI
{

enum class PointerPhase
{
    Down,
    Move,
    Up,
    Cancel,
};

struct PointerEvent
{
    int PointerId = 0;
    glm::vec2 Position{0.f};
    PointerPhase Phase = PointerPhase::Down;
};

struct PointerEventData
{
    int PointerId = 0;
    glm::vec2 Position{0.f};
    glm::vec2 PressPosition{0.f};
    glm::vec2 Delta{0.f};
    bool Dragging = false;
    GameObject* PointerPress = nullptr; // the object that took the press
};

// Widgets and game components that react to pointers. The topmost raycast
// target is hit; the nearest handler at or above it takes the press, the
// nearest one that handles drags takes a drag once the pointer moves past
// the drag threshold (the press then gets no click).
class PointerHandler
{
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual bool HandlesDrag() const { return false; }
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
};

// A widget that takes keyboard focus (input fields).
class TextInputHandler
{
public:
    virtual ~TextInputHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnBackspace() = 0;
    virtual void OnSubmit() = 0;   // Return
    virtual void OnDeselect() = 0; // focus moved away
};

} // namespace Engine::UI
