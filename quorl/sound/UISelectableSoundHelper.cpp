/*
 * Turns a button's clicks into a stream and plays a sound for those that pass its filters. Awake
 * hooks the button, Start subscribes to the stream, and each click travels through OnPointerClick
 * to SoundManager::PlaySE. OnDestroy unhooks the button and ends the stream.
 */
#include "quorl/sound/UISelectableSoundHelper.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "quorl/sound/SoundManager.h"

namespace Quorl
{

void UISelectableSoundHelper::Visit(Engine::FieldVisitor& v)
{
    v.Field("seName", seName);
    v.Field("volume", volume);
    v.Field("isTakeOne", isTakeOne);
}

void UISelectableSoundHelper::Awake()
{
    select = GetComponent<Engine::UI::Selectable>();
    // The event system hands a click to one handler per object (the button),
    // so the helper listens to the button's own click event.
    if (auto* button = dynamic_cast<Engine::UI::Button*>(select))
        clickListener =
            button->OnClick.AddListener([this] { OnPointerClick(Engine::UI::PointerEventData{}); });
    else
        Engine::Log::Warning("UISelectableSoundHelper on '{}': no button on the object, so no click sound",
                             Name());
}

Engine::Rx::Observable<Engine::UI::PointerEventData> UISelectableSoundHelper::OnPointerClickAsObservable()
{
    // Made on demand, so clicks that arrive before the first request are dropped by
    // OnPointerClick.
    if (!onPointerClick)
        onPointerClick = std::make_unique<Engine::Rx::Subject<Engine::UI::PointerEventData>>();
    return onPointerClick->AsObservable();
}

void UISelectableSoundHelper::OnPointerClick(const Engine::UI::PointerEventData& eventData)
{
    if (onPointerClick)
        onPointerClick->OnNext(eventData);
}

void UISelectableSoundHelper::Start()
{
    // Where comes before TakeWhile, so a click on a disabled button neither plays nor uses up the
    // single take. Once marked, the next click that passes Where ends the subscription.
    OnPointerClickAsObservable()
        .Where([this](const Engine::UI::PointerEventData&)
               { return select && select->Interactable() && select->Enabled() && !disableCall; })
        .TakeWhile([this](const Engine::UI::PointerEventData&) { return !isTakeOneMarked; })
        .Subscribe(
            [this](const Engine::UI::PointerEventData&)
            {
                if (auto* sound = SoundManager::Instance())
                    sound->PlaySE(seName, false, volume, 1.f, false);
                // Set only after a click got through, so that first one is heard; with isTakeOne
                // off the mark stays false.
                isTakeOneMarked = isTakeOne;
            })
        .AddTo(this);
}

void UISelectableSoundHelper::OnDestroy()
{
    // The button may have been destroyed before this component, so it is checked before the
    // listener is removed.
    if (auto* button = dynamic_cast<Engine::UI::Button*>(select); button && !button->IsDestroyed())
        button->OnClick.RemoveListener(clickListener);
    if (onPointerClick)
        onPointerClick->OnCompleted();
}

} // namespace Quorl
