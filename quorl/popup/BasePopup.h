#pragma once
// Base of the message popups: the close button hides the popup (clicks
// within 30 frames of a passed one are dropped), and ClosedEvent runs when
// the popup is hidden by its buttons — not when it is destroyed otherwise.
#include <functional>

#include "engine/core/Component.h"

namespace Engine::UI
{
class Button;
}

namespace Quorl::Common
{

class BasePopup : public Engine::Component
{
public:
    static constexpr int ClickThrottleFrames = 30;

    // Editor value.
    Engine::UI::Button* closeButton = nullptr;
    // Runs once when the popup is hidden; empty by default.
    std::function<void()> ClosedEvent;

    // Runs ClosedEvent if set, then destroys the popup's object.
    void Hide();

    void Visit(Engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Quorl::Common
