#pragma once
// Observers: what a stream pushes into. A stream calls OnNext any number of
// times, then at most one of OnError / OnCompleted, and nothing after that.
// Errors travel as std::exception_ptr.
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/rx/Disposable.h"

namespace Engine::Rx
{

template <class T> class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void OnNext(const T& value) = 0;
    virtual void OnError(std::exception_ptr error) = 0;
    virtual void OnCompleted() = 0;
};

template <class T> using ObserverPtr = std::shared_ptr<IObserver<T>>;

namespace Detail
{

// Handlers may be empty std::functions ("absent"); lambdas are always present.
template <class F> bool IsPresent(const F& f)
{
    if constexpr (std::is_constructible_v<bool, const F&>)
    {
        return static_cast<bool>(f);
    }
    else
    {
        return true;
    }
}

// onNext handlers may take the value or nothing (handy for Unit streams).
template <class F, class T> void InvokeNext(F& f, const T& value)
{
    if constexpr (std::is_invocable_v<F&, const T&>)
    {
        f(value);
    }
    else
    {
        static_assert(std::is_invocable_v<F&>, "onNext must take the stream's value (or nothing)");
        f();
    }
}

struct NoNext
{
    template <class... A> void operator()(A&&...) const {}
};
// A subscriber without an error handler: the error is rethrown to whoever
// signalled it, so it surfaces at the engine boundary that drives the stream.
struct RethrowError
{
    [[noreturn]] void operator()(std::exception_ptr e) const { std::rethrow_exception(e); }
};
struct NoCompleted
{
    void operator()() const {}
};

// The subscriber end of a chain: calls the handlers, stops after the first
// terminal signal, and then disposes the subscription it is attached to.
// Disposing it stops it at once.
template <class T, class N, class E, class C>
class TerminalObserver final : public IObserver<T>, public IDisposable
{
public:
    TerminalObserver(N n, E e, C c)
        : onNext(std::move(n))
        , onError(std::move(e))
        , onCompleted(std::move(c))
    {
    }

    void OnNext(const T& value) override
    {
        if (!stopped && IsPresent(onNext))
        {
            InvokeNext(onNext, value);
        }
    }
    void OnError(std::exception_ptr error) override
    {
        if (stopped)
        {
            return;
        }
        stopped = true;
        DisposeOnExit guard{upstream};
        if (IsPresent(onError))
        {
            onError(error);
        }
        else
        {
            std::rethrow_exception(error);
        }
    }
    void OnCompleted() override
    {
        if (stopped)
        {
            return;
        }
        stopped = true;
        DisposeOnExit guard{upstream};
        if (IsPresent(onCompleted))
        {
            onCompleted();
        }
    }

    // Attaches the subscription; a source that already finished while being
    // subscribed gets it disposed at once.
    void SetUpstream(Disposable d) { upstream.Set(std::move(d)); }
    void Dispose() override
    {
        stopped = true;
        upstream.Dispose();
    }
    bool IsDisposed() const override { return stopped; }

private:
    struct DisposeOnExit
    {
        SingleAssignmentDisposable& d;
        ~DisposeOnExit() { d.Dispose(); }
    };

    N onNext;
    E onError;
    C onCompleted;
    SingleAssignmentDisposable upstream;
    bool stopped = false;
};

} // namespace Detail

} // namespace Engine::Rx
