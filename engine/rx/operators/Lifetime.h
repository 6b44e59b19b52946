#pragma once
// Ending streams with the engine object that owns them.
#include <functional>
#include <memory>

#include "engine/rx/Observable.h"

namespace Engine
{
class Object;
}

namespace Engine::Rx
{

namespace Detail
{
// Runs `onDestroyed` once when `owner` is destroyed; disposing the result
// stops watching (safe after the owner is gone). `owner` must be alive.
Disposable WatchDestroy(Engine::Object* owner, std::function<void()> onDestroyed);
bool IsGone(const Engine::Object* owner);
} // namespace Detail

template <class T> Observable<T> Observable<T>::TakeUntilDestroy(Engine::Object* owner) const
{
    auto source = *this;
    return Observable<T>(
        [source, owner](ObserverPtr<T> down) -> Disposable
        {
            if (Detail::IsGone(owner))
            {
                down->OnCompleted();
                return {};
            }
            auto subscription = std::make_shared<Disposable>();
            auto watch = Detail::WatchDestroy(owner,
                                              [subscription, down]
                                              {
                                                  subscription->Dispose();
                                                  down->OnCompleted();
                                              });
            *subscription = source.SubscribeRaw(down);
            return Disposable::Create(
                [subscription, watch]
                {
                    subscription->Dispose();
                    watch.Dispose();
                });
        });
}

} // namespace Engine::Rx
