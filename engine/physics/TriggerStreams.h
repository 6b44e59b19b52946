#pragma once
// Trigger notifications as streams: the other collider of every overlap that
// begins (or ends) on the component's game object. The streams complete when
// the object is destroyed.
//
//     OnTriggerEnterAsObservable(*ballCollider)
//         .Subscribe([this](Collider* other) { ... }).AddTo(this);
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"

namespace Engine
{

// Added to a game object on first use of its trigger streams.
class ObservableTriggerTrigger : public Component
{
public:
    Rx::Observable<Collider*> OnTriggerEnterAsObservable() const { return enter.AsObservable(); }
    Rx::Observable<Collider*> OnTriggerExitAsObservable() const { return exit.AsObservable(); }

protected:
    void OnTriggerEnter(Collider& other) override { enter.OnNext(&other); }
    void OnTriggerExit(Collider& other) override { exit.OnNext(&other); }
    void OnDestroy() override
    {
        enter.OnCompleted();
        exit.OnCompleted();
    }

private:
    Rx::Subject<Collider*> enter;
    Rx::Subject<Collider*> exit;
};

Rx::Observable<Collider*> OnTriggerEnterAsObservable(const Component& component);
Rx::Observable<Collider*> OnTriggerExitAsObservable(const Component& component);

} // namespace Engine
