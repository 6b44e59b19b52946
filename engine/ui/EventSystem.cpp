#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <map>
#include <variant>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI
{
namespace
{

struct TextEvent
{
    std::string Text;
};
struct BackspaceEvent
{
};
struct ReturnEvent
{
};
using QueuedEvent = std::variant<PointerEvent, TextEvent, BackspaceEvent, ReturnEvent>;

// A handler with the component that owns it, dropped when that is destroyed.
struct HandlerRef
{
    PointerHandler* Handler = nullptr;
    Component* Owner = nullptr;
    Object::ListenerId Listener = 0;
};

struct Press
{
    HandlerRef PressTarget;
    HandlerRef DragTarget;
    PointerEventData Data;
    bool PressCancelled = false;
};

struct State
{
    std::vector<QueuedEvent> Queue;
    std::vector<QueuedEvent> Processing;
    std::map<int, Press> Presses;
    std::map<int, glm::vec2> LastPositions;
    TextInputHandler* Focused = nullptr;
    Object* FocusedOwner = nullptr;
    Object::ListenerId FocusListener = 0;
};

State& S()
{
    static State s;
    return s;
}

void Track(HandlerRef& ref, PointerHandler* handler, Component* owner, int pointerId, bool drag)
{
    ref.Handler = handler;
    ref.Owner = owner;
    if (owner)
        ref.Listener = owner->AddDestroyListener(
            [pointerId, drag]
            {
                auto it = S().Presses.find(pointerId);
                if (it == S().Presses.end())
                    return;
                HandlerRef& r = drag ? it->second.DragTarget : it->second.PressTarget;
                r = {};
            });
}

void Untrack(HandlerRef& ref)
{
    if (ref.Owner && ref.Listener && !ref.Owner->IsDestroyed())
        ref.Owner->RemoveDestroyListener(ref.Listener);
    ref = {};
}

// The nearest enabled handler at or above `go`.
std::pair<PointerHandler*, Component*> FindHandler(GameObject* go, bool drag)
{
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->Parent())
        for (const auto& c : t->GetGameObject()->Components())
        {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (h && c->IsActiveAndEnabled() && (!drag || h->HandlesDrag()))
                return {h, c.get()};
        }
    return {nullptr, nullptr};
}

struct RaycastContext
{
    glm::vec2 Point;
    Graphic* Hit = nullptr;
};

void RaycastVisit(void* context, Graphic& g, RectTransform& rt, const ClipRect& clip)
{
    auto& ctx = *static_cast<RaycastContext*>(context);
    if (!g.RaycastTarget)
        return;
    if (clip.Active && !clip.Pixels.Contains(ctx.Point))
        return;
    if (rt.ContainsScreenPoint(ctx.Point))
        ctx.Hit = &g; // later graphics draw on top
}

void HandlePointer(const PointerEvent& e)
{
    auto& s = S();
    s.LastPositions[e.PointerId] = e.Position;
    switch (e.Phase)
    {
    case PointerPhase::Down:
    {
        if (auto it = s.Presses.find(e.PointerId); it != s.Presses.end())
        {
            Untrack(it->second.PressTarget);
            Untrack(it->second.DragTarget);
            s.Presses.erase(it);
        }
        Graphic* hit = EventSystem::RaycastTopmost(e.Position);
        GameObject* go = hit ? hit->GetGameObject() : nullptr;
        auto [pressHandler, pressOwner] = FindHandler(go, false);
        auto [dragHandler, dragOwner] = FindHandler(go, true);
        // Focus stays only while pressing the focused widget itself.
        if (s.Focused && dynamic_cast<TextInputHandler*>(pressHandler) != s.Focused)
            EventSystem::SetFocused(nullptr, nullptr);
        Press& p = s.Presses[e.PointerId];
        p.Data = {e.PointerId, e.Position, e.Position,
                  {0.f, 0.f},  false,      pressOwner ? pressOwner->GetGameObject() : nullptr};
        Track(p.PressTarget, pressHandler, pressOwner, e.PointerId, false);
        Track(p.DragTarget, dragHandler, dragOwner, e.PointerId, true);
        if (p.PressTarget.Handler)
            p.PressTarget.Handler->OnPointerDown(p.Data);
        break;
    }
    case PointerPhase::Move:
    {
        auto it = s.Presses.find(e.PointerId);
        if (it == s.Presses.end())
            return;
        Press& p = it->second;
        p.Data.Delta = e.Position - p.Data.Position;
        p.Data.Position = e.Position;
        if (!p.Data.Dragging && p.DragTarget.Handler &&
            glm::distance(e.Position, p.Data.PressPosition) >= EventSystem::DragThreshold)
        {
            p.Data.Dragging = true;
            if (p.PressTarget.Handler && p.PressTarget.Handler != p.DragTarget.Handler)
            {
                p.PressTarget.Handler->OnPointerUp(p.Data);
                p.PressCancelled = true;
            }
            if (p.DragTarget.Handler)
                p.DragTarget.Handler->OnBeginDrag(p.Data);
        }
        if (p.Data.Dragging && p.DragTarget.Handler)
            p.DragTarget.Handler->OnDrag(p.Data);
        break;
    }
    case PointerPhase::Up:
    case PointerPhase::Cancel:
    {
        auto it = s.Presses.find(e.PointerId);
        if (it == s.Presses.end())
            return;
        Press p = it->second;
        s.Presses.erase(it);
        p.Data.Delta = e.Position - p.Data.Position;
        p.Data.Position = e.Position;
        if (p.Data.Dragging && p.DragTarget.Handler)
            p.DragTarget.Handler->OnEndDrag(p.Data);
        if (p.PressTarget.Handler && !p.PressCancelled)
        {
            p.PressTarget.Handler->OnPointerUp(p.Data);
            if (e.Phase == PointerPhase::Up && !p.Data.Dragging)
            {
                // A click needs the release over the pressed widget.
                Graphic* hit = EventSystem::RaycastTopmost(e.Position);
                auto [releaseHandler, owner] = FindHandler(hit ? hit->GetGameObject() : nullptr, false);
                (void)owner;
                if (releaseHandler == p.PressTarget.Handler && p.PressTarget.Handler)
                    p.PressTarget.Handler->OnPointerClick(p.Data);
            }
        }
        Untrack(p.PressTarget);
        Untrack(p.DragTarget);
        s.LastPositions.erase(e.PointerId);
        break;
    }
    }
}

} // namespace

float EventSystem::DragThreshold = 10.f;

void EventSystem::SubmitPointer(const PointerEvent& event)
{
    S().Queue.emplace_back(event);
}

void EventSystem::SubmitText(std::string utf8)
{
    S().Queue.emplace_back(TextEvent{std::move(utf8)});
}

void EventSystem::SubmitBackspace()
{
    S().Queue.emplace_back(BackspaceEvent{});
}

void EventSystem::SubmitReturn()
{
    S().Queue.emplace_back(ReturnEvent{});
}

void EventSystem::Flush()
{
    auto& s = S();
    std::swap(s.Queue, s.Processing);
    for (auto& e : s.Processing)
    {
        if (auto* p = std::get_if<PointerEvent>(&e))
            HandlePointer(*p);
        else if (!s.Focused)
            continue;
        else if (auto* t = std::get_if<TextEvent>(&e))
            s.Focused->OnTextInput(t->Text);
        else if (std::holds_alternative<BackspaceEvent>(e))
            s.Focused->OnBackspace();
        else if (std::holds_alternative<ReturnEvent>(e))
            s.Focused->OnSubmit();
    }
    s.Processing.clear();
}

void EventSystem::Dispatch(const PointerEvent& event)
{
    HandlePointer(event);
}

Graphic* EventSystem::RaycastTopmost(glm::vec2 screen)
{
    const auto& canvases = Canvas::Sorted();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    {
        (*it)->UpdateLayout();
        RaycastContext ctx{screen, nullptr};
        (*it)->ForEachGraphic(&RaycastVisit, &ctx);
        if (ctx.Hit)
            return ctx.Hit;
    }
    return nullptr;
}

bool EventSystem::IsPointerOverUI(int pointerId)
{
    auto it = S().LastPositions.find(pointerId);
    return it != S().LastPositions.end() && RaycastTopmost(it->second) != nullptr;
}

TextInputHandler* EventSystem::Focused()
{
    return S().Focused;
}

void EventSystem::SetFocused(TextInputHandler* handler, Object* owner)
{
    auto& s = S();
    if (s.Focused == handler)
        return;
    TextInputHandler* previous = s.Focused;
    if (s.FocusedOwner && s.FocusListener && !s.FocusedOwner->IsDestroyed())
        s.FocusedOwner->RemoveDestroyListener(s.FocusListener);
    s.Focused = handler;
    s.FocusedOwner = owner;
    s.FocusListener = 0;
    if (owner)
        s.FocusListener = owner->AddDestroyListener(
            []
            {
                S().Focused = nullptr;
                S().FocusedOwner = nullptr;
                S().FocusListener = 0;
            });
    if (previous)
        previous->OnDeselect();
}

void EventSystem::SubmitTouches()
{
    for (const Touch& t : Input::Touches())
    {
        switch (t.Phase)
        {
        case TouchPhase::Began:
            SubmitPointer({t.FingerId, t.Position, PointerPhase::Down});
            break;
        case TouchPhase::Moved:
            SubmitPointer({t.FingerId, t.Position, PointerPhase::Move});
            break;
        case TouchPhase::Ended:
            SubmitPointer({t.FingerId, t.Position, PointerPhase::Up});
            break;
        case TouchPhase::Canceled:
            SubmitPointer({t.FingerId, t.Position, PointerPhase::Cancel});
            break;
        case TouchPhase::Stationary:
            break;
        }
    }
}

void EventSystem::Reset()
{
    auto& s = S();
    s.Queue.clear();
    for (auto& [id, p] : s.Presses)
    {
        Untrack(p.PressTarget);
        Untrack(p.DragTarget);
    }
    s.Presses.clear();
    s.LastPositions.clear();
    SetFocused(nullptr, nullptr);
}

} // namespace Engine::UI
