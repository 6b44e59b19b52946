// Binding a subscription to the lifetime of an engine object.
#include "engine/core/Object.h"
#include "engine/rx/Disposable.h"

namespace Engine::Rx
{

const Disposable& Disposable::AddTo(Engine::Object* owner) const
{
    if (!target)
    {
        return *this;
    }
    if (owner == nullptr || owner->IsDestroyed())
    {
        Dispose();
        return *this;
    }
    owner->AddDestroyListener([d = *this] { d.Dispose(); });
    return *this;
}

} // namespace Engine::Rx
