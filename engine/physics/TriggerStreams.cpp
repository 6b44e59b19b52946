/*
 * Offers a component's trigger enter and exit events as observable streams, which come from a
 * helper component on the same game object.
 */
#include "engine/physics/TriggerStreams.h"

#include "engine/core/GameObject.h"

namespace Engine
{
namespace
{

ObservableTriggerTrigger& TriggerOf(const Component& component)
{
    GameObject* go = component.GetGameObject();
    // Reused if present, so repeated calls for one object share a helper and do not add another
    // each time.
    if (auto* existing = go->GetComponent<ObservableTriggerTrigger>())
        return *existing;
    return *go->AddComponent<ObservableTriggerTrigger>();
}

} // namespace

Rx::Observable<Collider*> OnTriggerEnterAsObservable(const Component& component)
{
    return TriggerOf(component).OnTriggerEnterAsObservable();
}

Rx::Observable<Collider*> OnTriggerExitAsObservable(const Component& component)
{
    return TriggerOf(component).OnTriggerExitAsObservable();
}

} // namespace Engine
