/*
 * Adapts widget events to observables through one shared helper, EventStream. Nothing is attached
 * until someone subscribes; each subscription then adds its own event listener and destroy
 * listener. It ends either by disposal, which removes both listeners, or by destruction of the
 * widget, which completes the observer.
 */
#pragma once
// Widget events as observable streams (OnClickAsObservable and friends).
// Each subscription adds a listener; disposing removes it. The stream
// completes when the widget is destroyed.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/rx/Factories.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Unit.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI
{

namespace Detail
{

// Callers name T, while Convert and Args are deduced. convert receives the event's arguments and
// returns the value sent to the observer. owner must be the component that holds event, since its
// destruction is taken as the end of both.
template <class T, class Convert, class... Args>
Rx::Observable<T> EventStream(Component& owner, UIEvent<Args...>& event, Convert convert)
{
    Component* ownerPtr = &owner;
    UIEvent<Args...>* eventPtr = &event;
    return Rx::Create<T>(
        [ownerPtr, eventPtr, convert](Rx::ObserverPtr<T> observer)
        {
            // A widget already marked destroyed completes the observer at once, and there is
            // nothing to undo.
            if (ownerPtr->IsDestroyed())
            {
                observer->OnCompleted();
                return Rx::Disposable();
            }
            // Shared by the destroy listener and the disposer. It tells the disposer whether the
            // raw pointers it captured may still be used.
            auto alive = std::make_shared<bool>(true);
            auto listener = eventPtr->AddListener([observer, convert](Args... args)
                                                  { observer->OnNext(convert(args...)); });
            auto destroyListener = ownerPtr->AddDestroyListener(
                [alive, observer]
                {
                    *alive = false;
                    // The flag is cleared before this call, so an observer that disposes its
                    // subscription while completing finds nothing left to do.
                    observer->OnCompleted();
                });
            return Rx::Disposable::Create(
                [alive, ownerPtr, eventPtr, listener, destroyListener]
                {
                    // Covers disposal after the widget's destruction as well as a second disposal;
                    // in both cases neither pointer is touched.
                    if (!*alive)
                        return;
                    *alive = false;
                    eventPtr->RemoveListener(listener);
                    ownerPtr->RemoveDestroyListener(destroyListener);
                });
        });
}

} // namespace Detail

inline Rx::Observable<Rx::Unit> OnClickAsObservable(Button& button)
{
    // The click event has no arguments, so the converter takes none and supplies a Unit as the
    // value.
    return Detail::EventStream<Rx::Unit>(button, button.OnClick, [] { return Rx::Unit{}; });
}

inline Rx::Observable<bool> OnValueChangedAsObservable(Toggle& toggle)
{
    return Detail::EventStream<bool>(toggle, toggle.OnValueChanged, [](bool on) { return on; });
}

inline Rx::Observable<float> OnValueChangedAsObservable(Slider& slider)
{
    return Detail::EventStream<float>(slider, slider.OnValueChanged, [](float v) { return v; });
}

inline Rx::Observable<std::string> OnValueChangedAsObservable(InputField& field)
{
    // The converter returns by value, so the stream carries its own copy of the text rather than a
    // reference into the field.
    return Detail::EventStream<std::string>(field, field.OnValueChanged,
                                            [](const std::string& s) { return s; });
}

inline Rx::Observable<std::string> OnEndEditAsObservable(InputField& field)
{
    return Detail::EventStream<std::string>(field, field.OnEndEdit, [](const std::string& s) { return s; });
}

inline Rx::Observable<glm::vec2> OnValueChangedAsObservable(ScrollRect& scroll)
{
    return Detail::EventStream<glm::vec2>(scroll, scroll.OnValueChanged, [](glm::vec2 p) { return p; });
}

} // namespace Engine::UI
