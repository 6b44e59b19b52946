/*
 * Each operator wraps the source with Detail::Lift and a small handler, whose Next, Completed or
 * Error gets a signal together with the downstream `s`. User callbacks run inside s.Try, and the
 * signal is forwarded only when Try returns true. A handler defines just the signals it acts on
 * and leaves the others to Lift.
 */
#pragma once
// Value-transforming and side-effect operators of Observable<T>.
#include <exception>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/rx/Observable.h"

namespace Engine::Rx
{

namespace Detail
{

// Chooses the call form at compile time. A callable that accepts the value gets it, even if it
// could also be called with no arguments; otherwise it is called without any.
template <class F, class T> auto InvokeSelector(F& f, const T& v)
{
    if constexpr (std::is_invocable_v<F&, const T&>)
    {
        return f(v);
    }
    else
    {
        return f();
    }
}

// Holds back values until the source completes, so an empty source still yields one empty vector.
template <class T> struct ToListHandler
{
    std::vector<T> values;
    template <class S> void Next(const T& v, S&) { values.push_back(v); }
    template <class S> void Completed(S& s)
    {
        s.Emit(values);
        s.Complete();
    }
};

// Runs `f(error)` before passing the error on; if `f` throws, that becomes the error.
template <class T, class F> struct DoOnErrorHandler
{
    F f;
    template <class S> void Next(const T& v, S& s) { s.Emit(v); }
    template <class S> void Error(std::exception_ptr e, S& s)
    {
        if (s.Try([&] { f(e); }))
        {
            s.Fail(e);
        }
    }
};

// Runs `f` before completion is passed on; if `f` throws, Complete is not called here.
template <class T, class F> struct DoOnCompletedHandler
{
    F f;
    template <class S> void Next(const T& v, S& s) { s.Emit(v); }
    template <class S> void Completed(S& s)
    {
        if (s.Try([&] { f(); }))
        {
            s.Complete();
        }
    }
};

} // namespace Detail

template <class T> template <class F> auto Observable<T>::Select(F selector) const
{
    using U = std::decay_t<decltype(Detail::InvokeSelector(selector, std::declval<const T&>()))>;
    // Without this check a void selector would fail further down, at std::optional<U>, with a
    // harder message.
    static_assert(!std::is_void_v<U>,
                  "Select needs a selector that returns a value (use Do for side effects)");
    return Detail::Lift<U>(
        *this,
        Detail::NextHandler{[selector](const T& v, auto& s) mutable
                            {
                                // The optional lets the result be built inside the Try lambda
                                // without U needing a default constructor. Emit stays outside that
                                // Try, which therefore covers the selector alone.
                                std::optional<U> result;
                                if (s.Try([&] { result.emplace(Detail::InvokeSelector(selector, v)); }))
                                {
                                    s.Emit(*result);
                                }
                            }});
}

template <class T> template <class F> Observable<T> Observable<T>::Do(F onNext) const
{
    // The callback sees the value before downstream does, and a value whose callback throws is not
    // emitted.
    return Detail::Lift<T>(*this, Detail::NextHandler{[onNext](const T& v, auto& s) mutable
                                                      {
                                                          if (s.Try([&] { Detail::InvokeNext(onNext, v); }))
                                                          {
                                                              s.Emit(v);
                                                          }
                                                      }});
}

template <class T> template <class F> Observable<T> Observable<T>::DoOnError(F onError) const
{
    return Detail::Lift<T>(*this, Detail::DoOnErrorHandler<T, F>{std::move(onError)});
}

template <class T> template <class F> Observable<T> Observable<T>::DoOnCompleted(F onCompleted) const
{
    return Detail::Lift<T>(*this, Detail::DoOnCompletedHandler<T, F>{std::move(onCompleted)});
}

template <class T> Observable<Unit> Observable<T>::AsUnitObservable() const
{
    // Drops the content but keeps the count: three source values give three Units.
    return Detail::Lift<Unit>(*this, Detail::NextHandler{[](const T&, auto& s) { s.Emit(Unit{}); }});
}

template <class T> Observable<std::vector<T>> Observable<T>::ToList() const
{
    return Detail::Lift<std::vector<T>>(*this, Detail::ToListHandler<T>{});
}

} // namespace Engine::Rx
