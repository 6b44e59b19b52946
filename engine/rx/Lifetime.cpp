// Binding subscriptions and streams to the lifetime of engine objects.
#include "engine/rx/operators/Lifetime.h"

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
    if (Detail::IsGone(owner))
    {
        Dispose();
        return *this;
    }
    owner->AddDestroyListener([d = *this] { d.Dispose(); });
    return *this;
}

bool Detail::IsGone(const Engine::Object* owner)
{
    return owner == nullptr || owner->IsDestroyed();
}

Disposable Detail::WatchDestroy(Engine::Object* owner, std::function<void()> onDestroyed)
{
    struct Watch
    {
        Engine::Object* owner;
        Engine::Object::ListenerId listener = 0;
        bool fired = false;
    };
    auto watch = std::make_shared<Watch>(Watch{owner});
    watch->listener = owner->AddDestroyListener(
        [watch, onDestroyed = std::move(onDestroyed)]
        {
            watch->fired = true;
            onDestroyed();
        });
    return Disposable::Create(
        [watch]
        {
            // After the owner's destruction its memory may be gone: never touch it then.
            if (!watch->fired)
            {
                watch->fired = true;
                watch->owner->RemoveDestroyListener(watch->listener);
            }
        });
}

} // namespace Engine::Rx
