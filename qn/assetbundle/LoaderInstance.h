#pragma once
// The one live component of a loader variant, on a scene object of its own
// named with the variant's full name and kept across scene changes.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace QN::AssetBundle
{

template <class V> V* CreateLoaderInstance(Engine::WeakRef<V>& instance, const char* fullName)
{
    if (V* live = instance.Get(); live != nullptr && !live->IsDestroyed())
        return live;
    Engine::GameObject* object = Engine::GameObject::Create(fullName);
    V* created = object->AddComponent<V>();
    Engine::KeepAcrossScenes(object);
    instance = created;
    return created;
}

} // namespace QN::AssetBundle
