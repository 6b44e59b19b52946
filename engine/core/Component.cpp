/*
 * Forwards a component's name, tag and transform to its GameObject, and passes enable changes and
 * trigger messages to Detail::Lifecycle. Without a GameObject the name is the component's own, the
 * tag is "Untagged" and the transform is null.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/detail/World.h"

namespace Engine
{

Component::Component() = default;
Component::~Component() = default;

Transform* Component::GetTransform() const
{
    return gameObject ? gameObject->GetTransform() : nullptr;
}

const std::string& Component::Name() const
{
    return gameObject ? gameObject->Name() : Object::Name();
}

void Component::SetName(std::string value)
{
    if (gameObject)
        gameObject->SetName(std::move(value));
    else
        Object::SetName(std::move(value));
}

const std::string& Component::Tag() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string untagged = "Untagged";
    return gameObject ? gameObject->Tag() : untagged;
}

void Component::SetEnabled(bool value)
{
    if (alwaysEnabled || enabled == value)
        return;
    // Refresh receives just the component, so the new flag has to be stored first.
    enabled = value;
    if (gameObject && !IsDestroyed())
        Detail::Lifecycle::Refresh(this);
}

bool Component::IsActiveAndEnabled() const
{
    // Tests the recorded state, because `enabled` alone can be true on an inactive object.
    return (state & EnabledActive) != 0;
}

const char* Component::TypeName() const
{
    return ComponentRegistry::DisplayName(typeid(*this));
}

void SendTriggerEnter(GameObject& target, Collider& other)
{
    Detail::Lifecycle::SendTrigger(target, other, true);
}

void SendTriggerExit(GameObject& target, Collider& other)
{
    Detail::Lifecycle::SendTrigger(target, other, false);
}

namespace Detail
{
Component* FindComponentOn(const GameObject* gameObject, bool (*matches)(const Component*))
{
    if (!gameObject)
        return nullptr;
    // With several matches, the first in component order wins.
    for (const auto& c : gameObject->Components())
        if (matches(c.get()))
            return c.get();
    return nullptr;
}
} // namespace Detail

} // namespace Engine
