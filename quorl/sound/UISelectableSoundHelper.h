#pragma once
// Put on a UI button: plays a named effect when the button is clicked, while
// the button is interactable and enabled and DisableCall is off; with
// isTakeOne only on the first such click for the component's lifetime.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/ui/PointerEvents.h"

namespace Engine::UI
{
class Selectable;
}

namespace Quorl
{

class UISelectableSoundHelper : public Engine::Component
{
public:
    // Editor values.
    std::string seName;
    float volume = 1.f;
    bool isTakeOne = false;

    bool DisableCall() const { return disableCall; }
    void SetDisableCall(bool value) { disableCall = value; }

    // The clicks of the control (the subject is made on the first call).
    Engine::Rx::Observable<Engine::UI::PointerEventData> OnPointerClickAsObservable();
    // Pushes a click into the stream, if anyone asked for it.
    void OnPointerClick(const Engine::UI::PointerEventData& eventData);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "UISelectableSoundHelper"; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::UI::Selectable* select = nullptr;
    std::unique_ptr<Engine::Rx::Subject<Engine::UI::PointerEventData>> onPointerClick;
    bool disableCall = false;
    bool isTakeOneMarked = false;
    std::uint64_t clickListener = 0;
};

} // namespace Quorl
