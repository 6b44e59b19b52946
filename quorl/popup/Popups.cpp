/*
 * Fills the message popups with their texts and connects the yes button. Each text or button
 * reference may be unset, in which case its part is skipped. The popups are meant to be given
 * their content through Init after they are opened, and Init may be called again to change it.
 */
#include "engine/core/FieldVisitor.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIStreams.h"
#include "engine/ui/Widgets.h"
#include "quorl/popup/OkPopup.h"
#include "quorl/popup/YesNoPopup.h"

namespace Quorl
{

void OkPopup::Visit(Engine::FieldVisitor& v)
{
    // The base part adds the close button to the visited fields.
    BasePopup::Visit(v);
    v.Field("messageText", messageText);
}

void OkPopup::Init(const std::string& message)
{
    if (messageText)
        messageText->SetText(message);
}

void YesNoPopup::Visit(Engine::FieldVisitor& v)
{
    BasePopup::Visit(v);
    v.Field("messageText", messageText);
    v.Field("yesButton", yesButton);
    v.Field("yesButtonText", yesButtonText);
    v.Field("noButtonText", noButtonText);
}

void YesNoPopup::Init(const std::string& message, std::function<void()> onYesButtonClicked)
{
    if (messageText)
        messageText->SetText(message);
    // Without a yes button the message is still set, but the callback is dropped.
    if (!yesButton)
        return;
    // A second Init replaces the answer instead of adding one.
    yesSubscription.Dispose();
    yesSubscription = Engine::UI::OnClickAsObservable(*yesButton)
                          .ThrottleFirstFrame(ClickThrottleFrames)
                          .Subscribe(
                              [this, onYes = std::move(onYesButtonClicked)]
                              {
                                  // Hide comes first, so ClosedEvent has run before the yes
                                  // callback, and a yes answer triggers both.
                                  Hide();
                                  if (onYes)
                                      onYes();
                              });
    yesSubscription.AddTo(this);
}

void YesNoPopup::Init(const std::string& message, const std::string& yesButtonString,
                      const std::string& noButtonString, std::function<void()> onYesButtonClicked)
{
    // The shorter Init may return early for a missing yes button; the labels are set after it in
    // either case.
    Init(message, std::move(onYesButtonClicked));
    if (yesButtonText)
        yesButtonText->SetText(yesButtonString);
    if (noButtonText)
        noButtonText->SetText(noButtonString);
}

} // namespace Quorl
