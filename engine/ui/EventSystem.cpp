/*
 * Queues pointer and keyboard events and turns them into calls on widget handlers. Touches enter
 * through SubmitTouches, Flush takes the queue in order, and HandlePointer raycasts a Down to find
 * its handlers, then keeps them as a press per pointer id until Up or Cancel. Text goes to the one
 * focused handler instead. Both paths share a single State, which handlers can change while they
 * run by submitting events, moving focus or destroying objects, so presses are copied and owners
 * watched through destroy listeners.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <map>
#include <memory>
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

// A handler with the component that owns it. A handler may destroy objects
// (even at once), so every call checks the owner is still alive.
struct HandlerRef
{
    PointerHandler* Handler = nullptr;
    Component* Owner = nullptr;
    Object::ListenerId Listener = 0;
    // Shared by the destroy listener and by each copy of this ref, so a copy held during a
    // callback also sees the owner's death.
    std::shared_ptr<bool> Alive;

    PointerHandler* Get() const { return Alive && *Alive ? Handler : nullptr; }
};

struct Press
{
    HandlerRef PressTarget;
    HandlerRef DragTarget;
    PointerEventData Data;
    // Set when a drag goes to a handler other than the pressed one, which has then had its
    // OnPointerUp and must not get another at release.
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

// With a null handler or owner the ref stays empty and Get yields null. Otherwise a listener
// clears the shared flag when the owner is destroyed. Pair with Untrack, or the listener stays on
// the owner.
HandlerRef Track(PointerHandler* handler, Component* owner)
{
    HandlerRef ref;
    if (!handler || !owner)
        return ref;
    ref.Handler = handler;
    ref.Owner = owner;
    ref.Alive = std::make_shared<bool>(true);
    ref.Listener = owner->AddDestroyListener([alive = ref.Alive] { *alive = false; });
    return ref;
}

void Untrack(HandlerRef& ref)
{
    // Once the flag is false the owner pointer may dangle, so it is not touched.
    if (ref.Alive && *ref.Alive)
        ref.Owner->RemoveDestroyListener(ref.Listener);
    ref = {};
}

// The nearest enabled handler at or above `go`.
std::pair<PointerHandler*, Component*> FindHandler(GameObject* go, bool drag)
{
    // Climbs from the hit object through its parents. With `drag` set, handlers that refuse drags
    // are passed over, so a button in a scroll view can take the press while the view takes the
    // drag.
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
    // A graphic scrolled out of its mask can't be hit there, even if its own rectangle contains
    // the point.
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
        // A second Down for a held id replaces the old press, whose handlers get no OnPointerUp or
        // OnEndDrag.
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
        p.Data.PointerId = e.PointerId;
        p.Data.Position = p.Data.PressPosition = e.Position;
        p.Data.PointerPress = pressOwner ? pressOwner->GetGameObject() : nullptr;
        p.PressTarget = Track(pressHandler, pressOwner);
        p.DragTarget = Track(dragHandler, dragOwner);
        PointerEventData data = p.Data;
        HandlerRef press = p.PressTarget; // the handler may start other presses
        if (auto* h = press.Get())
            h->OnPointerDown(data);
        break;
    }
    case PointerPhase::Move:
    {
        auto it = s.Presses.find(e.PointerId);
        if (it == s.Presses.end())
            return;
        // `p` is used only until the first handler call below, since a handler may erase this
        // press from the map; from there on only the copies are read.
        Press& p = it->second;
        p.Data.Delta = e.Position - p.Data.Position;
        p.Data.Position = e.Position;
        // Handlers get copies: they may start new presses that change the map.
        HandlerRef press = p.PressTarget, drag = p.DragTarget;
        PointerEventData data = p.Data;
        // The distance runs from the press position, not the last move: with a threshold of 10, a
        // press at (100, 100) starts dragging at (106, 108), exactly 10 away. That same move sends
        // OnBeginDrag and then OnDrag.
        if (!data.Dragging && drag.Get() &&
            glm::distance(e.Position, data.PressPosition) >= EventSystem::DragThreshold)
        {
            p.Data.Dragging = data.Dragging = true;
            if (press.Get() && press.Handler != drag.Handler)
            {
                p.PressCancelled = true;
                press.Get()->OnPointerUp(data);
            }
            if (auto* h = drag.Get())
                h->OnBeginDrag(data);
        }
        if (data.Dragging)
            if (auto* h = drag.Get())
                h->OnDrag(data);
        break;
    }
    case PointerPhase::Up:
    case PointerPhase::Cancel:
    {
        auto it = s.Presses.find(e.PointerId);
        if (it == s.Presses.end())
            return;
        // The press is copied and leaves the map before the callbacks, so a handler may start a
        // new press under the same id.
        Press p = it->second;
        s.Presses.erase(it);
        p.Data.Delta = e.Position - p.Data.Position;
        p.Data.Position = e.Position;
        if (p.Data.Dragging)
            if (auto* h = p.DragTarget.Get())
                h->OnEndDrag(p.Data);
        if (p.PressTarget.Get() && !p.PressCancelled)
        {
            p.PressTarget.Get()->OnPointerUp(p.Data);
            // Get is asked again because OnPointerUp may have destroyed the owner. A cancel or a
            // finished drag gives no click.
            if (e.Phase == PointerPhase::Up && !p.Data.Dragging && p.PressTarget.Get())
            {
                // A click needs the release over the pressed widget.
                Graphic* hit = EventSystem::RaycastTopmost(e.Position);
                // Handlers are compared, not graphics, so a release over another child of the same
                // button still clicks.
                auto [releaseHandler, owner] = FindHandler(hit ? hit->GetGameObject() : nullptr, false);
                (void)owner;
                if (releaseHandler == p.PressTarget.Handler)
                    p.PressTarget.Get()->OnPointerClick(p.Data);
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
    // Events that handlers submit during the loop land in the other vector and wait for the next
    // Flush, so the one being iterated never grows.
    std::swap(s.Queue, s.Processing);
    // Focus is read anew for each event: a Down can focus a field and text later in the same batch
    // reaches it. Keyboard events without a focus are dropped.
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

// Tries canvases from the highest sort order down and stops at the first with a hit. Each is laid
// out first, so the test uses current rectangles.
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
    // The old owner's listener must go first; otherwise its later destruction would clear a focus
    // that belongs to someone else.
    if (s.FocusedOwner && s.FocusListener && !s.FocusedOwner->IsDestroyed())
        s.FocusedOwner->RemoveDestroyListener(s.FocusListener);
    s.Focused = handler;
    s.FocusedOwner = owner;
    s.FocusListener = 0;
    // If the owner is destroyed, focus is simply cleared, with no OnDeselect call on the handler.
    if (owner)
        s.FocusListener = owner->AddDestroyListener(
            []
            {
                S().Focused = nullptr;
                S().FocusedOwner = nullptr;
                S().FocusListener = 0;
            });
    // Called last, so a handler that reads or moves the focus here works on the new state and its
    // change stands.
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

// Presses end without OnPointerUp or OnEndDrag, but a focused handler still gets OnDeselect, once
// the queue and presses are empty.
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
