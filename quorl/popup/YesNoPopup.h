#pragma once
// A question with a yes button and the close button (which answers no). The
// yes button hides the popup — running ClosedEvent — and then runs the yes
// callback; its clicks are throttled like the close button's.
#include <functional>
#include <string>

#include "engine/rx/Disposable.h"
#include "quorl/popup/BasePopup.h"

namespace Engine::UI
{
class Button;
class Text;
} // namespace Engine::UI

namespace Quorl
{

class YesNoPopup : public Common::BasePopup
{
public:
    Engine::UI::Text* messageText = nullptr;
    Engine::UI::Button* yesButton = nullptr;
    Engine::UI::Text* yesButtonText = nullptr;
    Engine::UI::Text* noButtonText = nullptr; // the close button's label

    void Init(const std::string& message, std::function<void()> onYesButtonClicked);
    void Init(const std::string& message, const std::string& yesButtonString,
              const std::string& noButtonString, std::function<void()> onYesButtonClicked);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "YesNoPopup"; }

private:
    Engine::Rx::Disposable yesSubscription;
};

} // namespace Quorl
