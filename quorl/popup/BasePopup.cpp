/*
 * Wires the close button to Hide, which runs the popup's callback and then destroys its object. A
 * popup without a close button stays open until other code hides or destroys it.
 */
#include "quorl/popup/BasePopup.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIStreams.h"
#include "engine/ui/Widgets.h"

namespace Quorl::Common
{

void BasePopup::Visit(Engine::FieldVisitor& v)
{
    v.Field("closeButton", closeButton);
}

void BasePopup::Awake()
{
    if (!closeButton)
        return;
    Engine::UI::OnClickAsObservable(*closeButton)
        .ThrottleFirstFrame(ClickThrottleFrames)
        .Subscribe([this] { Hide(); })
        .AddTo(this);
}

void BasePopup::Hide()
{
    if (IsDestroyed())
        return;
    // Taken out first: destroying the popup clears it, and it runs once.
    auto closed = std::move(ClosedEvent);
    // A moved-from std::function has an unspecified content, so the member is emptied explicitly.
    ClosedEvent = nullptr;
    if (closed)
        closed();
    Engine::Destroy(GetGameObject());
}

void BasePopup::OnDestroy()
{
    ClosedEvent = nullptr;
}

} // namespace Quorl::Common
