#pragma once
// Streams made from scratch: Return, Empty, Never, Throw, Create, Defer.
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/rx/Observable.h"

namespace Engine::Rx
{

// One value, then completes.
template <class T> Observable<std::decay_t<T>> Return(T&& value)
{
    using V = std::decay_t<T>;
    return Observable<V>(
        [value = V(std::forward<T>(value))](ObserverPtr<V> o)
        {
            o->OnNext(value);
            o->OnCompleted();
            return Disposable();
        });
}

inline Observable<Unit> ReturnUnit()
{
    return Return(Unit{});
}

// Completes at once.
template <class T> Observable<T> Empty()
{
    return Observable<T>(
        [](ObserverPtr<T> o)
        {
            o->OnCompleted();
            return Disposable();
        });
}

// Never emits and never ends.
template <class T> Observable<T> Never()
{
    return Observable<T>();
}

// Fails at once with `error`.
template <class T> Observable<T> Throw(std::exception_ptr error)
{
    return Observable<T>(
        [error](ObserverPtr<T> o)
        {
            o->OnError(error);
            return Disposable();
        });
}

// A stream from a subscribe function: `subscribe(observer)` pushes into the
// observer and returns what ends the subscription (or returns nothing).
template <class T, class F> Observable<T> Create(F subscribe)
{
    return Observable<T>(
        [subscribe](ObserverPtr<T> o) mutable -> Disposable
        {
            if constexpr (std::is_void_v<std::invoke_result_t<F&, ObserverPtr<T>>>)
            {
                subscribe(std::move(o));
                return {};
            }
            else
            {
                return Disposable(subscribe(std::move(o)));
            }
        });
}

// Builds the stream anew for every subscriber; a factory that throws makes
// that subscription fail.
template <class F> auto Defer(F factory)
{
    using S = std::decay_t<std::invoke_result_t<F&>>;
    static_assert(IsObservable<S>::value, "Defer needs a factory returning an Observable");
    using T = typename S::ValueType;
    return Observable<T>(
        [factory](ObserverPtr<T> o) mutable -> Disposable
        {
            S inner;
            try
            {
                inner = factory();
            }
            catch (...)
            {
                o->OnError(std::current_exception());
                return {};
            }
            return inner.SubscribeRaw(std::move(o));
        });
}

} // namespace Engine::Rx
