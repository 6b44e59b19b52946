#pragma once
// The inner observer of an operator: gets the upstream signals, hands values
// to the operator's handler and forwards to the downstream observer. Stops
// forwarding once it has ended the downstream.
//
// A handler is an object with `Next(const In&, Sink&)` and optionally
// `Completed(Sink&)` (default: complete downstream) and
// `Error(std::exception_ptr, Sink&)` (default: fail downstream).
#include <exception>
#include <memory>
#include <utility>

#include "engine/rx/Observer.h"

namespace Engine::Rx
{
template <class T> class Observable;
}

namespace Engine::Rx::Detail
{

template <class In, class Out, class Handler> class OperatorSink final : public IObserver<In>
{
public:
    OperatorSink(ObserverPtr<Out> down, Handler handler)
        : down(std::move(down))
        , handler(std::move(handler))
    {
    }

    void OnNext(const In& value) override
    {
        if (!done)
        {
            handler.Next(value, *this);
        }
    }
    void OnError(std::exception_ptr error) override
    {
        if (done)
        {
            return;
        }
        if constexpr (requires(Handler & h, std::exception_ptr e, OperatorSink & s) { h.Error(e, s); })
        {
            handler.Error(error, *this);
        }
        else
        {
            Fail(error);
        }
    }
    void OnCompleted() override
    {
        if (done)
        {
            return;
        }
        if constexpr (requires(Handler & h, OperatorSink & s) { h.Completed(s); })
        {
            handler.Completed(*this);
        }
        else
        {
            Complete();
        }
    }

    void Emit(const Out& value)
    {
        if (!done)
        {
            down->OnNext(value);
        }
    }
    void Fail(std::exception_ptr error)
    {
        if (!done)
        {
            done = true;
            down->OnError(error);
        }
    }
    void Complete()
    {
        if (!done)
        {
            done = true;
            down->OnCompleted();
        }
    }
    // Runs an operator function; an exception it throws becomes the error.
    template <class F> bool Try(F&& f)
    {
        try
        {
            f();
            return true;
        }
        catch (...)
        {
            Fail(std::current_exception());
            return false;
        }
    }
    bool Done() const { return done; }

private:
    ObserverPtr<Out> down;
    Handler handler;
    bool done = false;
};

// An operator whose subscriptions each get a fresh copy of `handler`.
template <class Out, class In, class Handler>
Observable<Out> Lift(const Observable<In>& source, Handler handler)
{
    return Observable<Out>(
        [source, handler](ObserverPtr<Out> down) {
            return source.SubscribeRaw(
                std::make_shared<OperatorSink<In, Out, Handler>>(std::move(down), handler));
        });
}

// A handler made of a lambda `(const In&, Sink&)`.
template <class F> struct NextHandler
{
    F f;
    template <class V, class S> void Next(const V& v, S& s) { f(v, s); }
};
template <class F> NextHandler(F) -> NextHandler<F>;

} // namespace Engine::Rx::Detail

namespace Engine::Rx::Detail
{

// An observer made of three callbacks, for operators that subscribe several
// inner sources.
template <class T, class N, class E, class C> class CallbackObserver final : public IObserver<T>
{
public:
    CallbackObserver(N n, E e, C c)
        : n(std::move(n))
        , e(std::move(e))
        , c(std::move(c))
    {
    }
    void OnNext(const T& value) override { n(value); }
    void OnError(std::exception_ptr error) override { e(error); }
    void OnCompleted() override { c(); }

private:
    N n;
    E e;
    C c;
};

template <class T, class N, class E, class C> ObserverPtr<T> MakeObserver(N n, E e, C c)
{
    return std::make_shared<CallbackObserver<T, N, E, C>>(std::move(n), std::move(e), std::move(c));
}

} // namespace Engine::Rx::Detail
