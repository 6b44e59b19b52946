#pragma once
// Observable<T>: a stream of values of T. A cheap, copyable value; every
// Subscribe starts its own subscription (sources such as Subject share one
// producer among their subscribers; Share() makes any stream shared).
//
//     stream.Where([](int v) { return v > 0; }).Select([](int v) { return v * 2; })
//           .Subscribe([](int v) { ... }).AddTo(this);
//
// Everything runs on the engine's main thread. Exceptions thrown by operator
// functions (predicates, selectors) become the stream's error; exceptions
// thrown by a subscriber's handlers propagate to whatever pushed the value
// (for frame sources: the frame loop, which logs them).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/rx/Disposable.h"
#include "engine/rx/Observer.h"
#include "engine/rx/Unit.h"

namespace Engine::Rx
{

template <class T> class Observable;
template <class T> class ConnectableObservable;

template <class T> struct IsObservable : std::false_type
{
};
template <class T> struct IsObservable<Observable<T>> : std::true_type
{
};

template <class T> class Observable
{
public:
    using ValueType = T;
    using SubscribeFunction = std::function<Disposable(ObserverPtr<T>)>;

    // The default stream never emits anything.
    Observable() = default;
    explicit Observable(SubscribeFunction subscribe)
        : subscribe(std::make_shared<const SubscribeFunction>(std::move(subscribe)))
    {
    }

    // --- Subscribing ------------------------------------------------------
    // The subscriber stops after its first OnError/OnCompleted; without an
    // error handler an error is rethrown to whoever signalled it.
    Disposable Subscribe() const
    {
        return SubscribeWith(Detail::NoNext{}, Detail::RethrowError{}, Detail::NoCompleted{});
    }

    template <class N>
    requires(!std::is_convertible_v<N, ObserverPtr<T>>) Disposable Subscribe(N onNext)
    const { return SubscribeWith(std::move(onNext), Detail::RethrowError{}, Detail::NoCompleted{}); }

    // (onNext, onError) or (onNext, onCompleted), told apart by what the
    // second handler takes.
    template <class N, class X> Disposable Subscribe(N onNext, X second) const
    {
        if constexpr (std::is_invocable_v<X&, std::exception_ptr>)
        {
            return SubscribeWith(std::move(onNext), std::move(second), Detail::NoCompleted{});
        }
        else
        {
            static_assert(std::is_invocable_v<X&>,
                          "second handler must be onError(std::exception_ptr) or onCompleted()");
            return SubscribeWith(std::move(onNext), Detail::RethrowError{}, std::move(second));
        }
    }

    template <class N, class E, class C> Disposable Subscribe(N onNext, E onError, C onCompleted) const
    {
        return SubscribeWith(std::move(onNext), std::move(onError), std::move(onCompleted));
    }

    Disposable Subscribe(ObserverPtr<T> observer) const
    {
        if (!observer)
        {
            return {};
        }
        return SubscribeWith([observer](const T& v) { observer->OnNext(v); },
                             [observer](std::exception_ptr e) { observer->OnError(e); },
                             [observer] { observer->OnCompleted(); });
    }

    // Subscribes an operator's inner observer directly (no stop/detach
    // wrapper). For operator implementations.
    Disposable SubscribeRaw(ObserverPtr<T> observer) const
    {
        if (!subscribe)
        {
            return {};
        }
        return (*subscribe)(std::move(observer));
    }

    // --- Filtering (operators/Filter.h) -------------------------------------
    template <class P> Observable<T> Where(P predicate) const;
    Observable<T> Take(std::int64_t count) const;
    Observable<T> Skip(std::int64_t count) const;
    template <class P> Observable<T> TakeWhile(P predicate) const;
    template <class P> Observable<T> SkipWhile(P predicate) const;
    // The first value, then completes; fails when the stream completes empty.
    Observable<T> First() const;
    template <class P> Observable<T> First(P predicate) const;
    // Each value once (T needs std::hash + ==, or <, or ==).
    Observable<T> Distinct() const;
    Observable<T> DistinctUntilChanged() const;

    // --- Transforming (operators/Transform.h) -------------------------------
    template <class F> auto Select(F selector) const;
    // Side effects that leave the stream as it is.
    template <class F> Observable<T> Do(F onNext) const;
    template <class F> Observable<T> DoOnError(F onError) const;
    template <class F> Observable<T> DoOnCompleted(F onCompleted) const;
    Observable<Unit> AsUnitObservable() const;
    // Emits the list of all values when the stream completes.
    Observable<std::vector<T>> ToList() const;

    // --- Combining (operators/Combine.h) ------------------------------------
    Observable<T> Merge(const Observable<T>& other) const;

    // --- Sharing (operators/Multicast.h) ------------------------------------
    ConnectableObservable<T> Publish() const;
    // Replays the last value and the end to every subscriber, early or late.
    ConnectableObservable<T> PublishLast() const;
    // Publish().RefCount(): one upstream subscription shared while anyone listens.
    Observable<T> Share() const;

    // --- Frame-bound (operators/Throttle.h) ---------------------------------
    // Passes a value, then drops values for `seconds` of game time.
    Observable<T> ThrottleFirst(float seconds, bool ignoreTimeScale = false) const;
    // Passes a value, then drops further values of that frame and of the
    // next `frameCount` frames (passed at frame f: the next may pass at f + n + 1).
    Observable<T> ThrottleFirstFrame(int frameCount) const;
    // Completes when `owner` is destroyed (at once if it is null or destroyed).
    Observable<T> TakeUntilDestroy(Engine::Object* owner) const;

private:
    template <class N, class E, class C> Disposable SubscribeWith(N onNext, E onError, C onCompleted) const
    {
        auto terminal = std::make_shared<Detail::TerminalObserver<T, N, E, C>>(
            std::move(onNext), std::move(onError), std::move(onCompleted));
        if (subscribe)
        {
            terminal->SetUpstream((*subscribe)(terminal));
        }
        return Disposable(terminal);
    }

    std::shared_ptr<const SubscribeFunction> subscribe;
};

} // namespace Engine::Rx

// Operator definitions, in dependency order (kept apart so sorting does not reorder them).
#include "engine/rx/operators/Sink.h"

#include "engine/rx/Factories.h"

#include "engine/rx/operators/Filter.h"

#include "engine/rx/operators/Transform.h"

#include "engine/rx/operators/Combine.h"

#include "engine/rx/operators/Multicast.h"

#include "engine/rx/operators/Throttle.h"

#include "engine/rx/operators/Lifetime.h"
