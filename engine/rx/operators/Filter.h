/*
 * Decides for each value of a stream whether it goes on to the subscriber, and in some operators
 * whether the stream ends there. Each operator builds a new stream by passing its source and a
 * handler to Detail::Lift; the handler gets a value and a sink `s`, and answers through Emit,
 * Complete or Fail, or stays silent to drop the value. Predicates run inside `s.Try`, so one that
 * throws ends in the error path instead of being read as a yes or no. Counters, flags and
 * remembered values live in the handler itself, so they hold only for the run of values that this
 * handler sees.
 */
#pragma once
// Filtering operators of Observable<T>.
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/rx/Observable.h"

namespace Engine::Rx
{

namespace Detail
{

// The values seen so far, in the cheapest container T supports.
template <class T> class SeenSet
{
public:
    // True when `v` had not been seen yet.
    bool Insert(const T& v)
    {
        // The tests go from hashing to ordering to plain equality, and the first that fits wins. A
        // T with std::hash needs == as well, because the unordered set compares values within a
        // bucket.
        if constexpr (requires(const T& x) { std::hash<T>{}(x); })
        {
            return set.insert(v).second;
        }
        else if constexpr (requires(const T& a, const T& b) { a < b; })
        {
            // Equality here is what < implies: two values count as the same when neither is less
            // than the other, even if T has an == that tells them apart.
            return set.insert(v).second;
        }
        else
        {
            // With only == available, every stored value may have to be compared, so the cost of a
            // call grows with the number of distinct values.
            for (const auto& s : set)
            {
                if (s == v)
                {
                    return false;
                }
            }
            set.push_back(v);
            return true;
        }
    }

private:
    // Used only for its return type, in the decltype below. Its conditions must match those in
    // Insert, in the same order, or Insert would call a function that the chosen container lacks.
    static auto Pick()
    {
        if constexpr (requires(const T& x) { std::hash<T>{}(x); })
        {
            return std::unordered_set<T>{};
        }
        else if constexpr (requires(const T& a, const T& b) { a < b; })
        {
            return std::set<T>{};
        }
        else
        {
            return std::vector<T>{};
        }
    }
    decltype(Pick()) set;
};

inline std::exception_ptr NoElementsError(const char* op)
{
    return std::make_exception_ptr(
        std::runtime_error(std::string(op) + ": the stream completed without a value"));
}

// Handles both signals because an empty end matters here: a passing value is emitted and followed
// by completion, while an end without one becomes an error.
template <class T, class P> struct FirstHandler
{
    P predicate;
    template <class S> void Next(const T& v, S& s)
    {
        bool pass = false;
        // Try reports only whether the predicate ran without throwing, so its answer comes back
        // through `pass`.
        if (s.Try([&] { pass = predicate(v); }) && pass)
        {
            // The value has to go out before the end, since nothing may follow a terminal signal.
            s.Emit(v);
            s.Complete();
        }
    }
    template <class S> void Completed(S& s)
    {
        // Reached only when no value passed: after one, the sink has completed already.
        s.Fail(NoElementsError("First"));
    }
};

} // namespace Detail

template <class T> template <class P> Observable<T> Observable<T>::Where(P predicate) const
{
    // The lambda is mutable so that a predicate with its own changing state can be called.
    return Detail::Lift<T>(*this, Detail::NextHandler{[predicate](const T& v, auto& s) mutable
                                                      {
                                                          bool pass = false;
                                                          if (s.Try([&] { pass = predicate(v); }) && pass)
                                                          {
                                                              s.Emit(v);
                                                          }
                                                      }});
}

template <class T> Observable<T> Observable<T>::Take(std::int64_t count) const
{
    // Handled apart because the countdown below tests for exactly 0: starting from 0 it would step
    // to -1 and never complete. The source is not subscribed at all here.
    if (count <= 0)
    {
        return Observable<T>(
            [](ObserverPtr<T> o)
            {
                o->OnCompleted();
                return Disposable();
            });
    }
    return Detail::Lift<T>(*this, Detail::NextHandler{[remaining = count](const T& v, auto& s) mutable
                                                      {
                                                          --remaining;
                                                          s.Emit(v);
                                                          // Completes together with the last value instead of
                                                          // waiting for another. For Take(2) fed 5 and then 6,
                                                          // `remaining` goes to 1 and 0, and the end follows 6
                                                          // directly.
                                                          if (remaining == 0)
                                                          {
                                                              s.Complete();
                                                          }
                                                      }});
}

template <class T> Observable<T> Observable<T>::Skip(std::int64_t count) const
{
    return Detail::Lift<T>(*this, Detail::NextHandler{[remaining = count](const T& v, auto& s) mutable
                                                      {
                                                          // A zero or negative count never enters this branch,
                                                          // so everything passes. Skip(2) on 5, 6, 7 emits
                                                          // only 7.
                                                          if (remaining > 0)
                                                          {
                                                              --remaining;
                                                              return;
                                                          }
                                                          s.Emit(v);
                                                      }});
}

template <class T> template <class P> Observable<T> Observable<T>::TakeWhile(P predicate) const
{
    return Detail::Lift<T>(*this, Detail::NextHandler{[predicate](const T& v, auto& s) mutable
                                                      {
                                                          bool pass = false;
                                                          if (!s.Try([&] { pass = predicate(v); }))
                                                          {
                                                              // Leaving here keeps a throwing predicate from
                                                              // reaching the else branch, where `pass` is still
                                                              // false and would signal a normal completion.
                                                              return;
                                                          }
                                                          if (pass)
                                                          {
                                                              s.Emit(v);
                                                          }
                                                          else
                                                          {
                                                              // The value that fails the test is not emitted. With
                                                              // v < 3, the values 1, 2, 3, 1 give 1, 2 and then
                                                              // the end.
                                                              s.Complete();
                                                          }
                                                      }});
}

template <class T> template <class P> Observable<T> Observable<T>::SkipWhile(P predicate) const
{
    return Detail::Lift<T>(*this,
                           Detail::NextHandler{[predicate, skipping = true](const T& v, auto& s) mutable
                                               {
                                                   // The predicate is asked only while skipping. Its
                                                   // first false clears the flag for good, and that
                                                   // same value falls through to Emit: with v < 3, the
                                                   // values 1, 5, 2 give 5, 2.
                                                   if (skipping && !s.Try([&] { skipping = predicate(v); }))
                                                   {
                                                       return;
                                                   }
                                                   if (!skipping)
                                                   {
                                                       s.Emit(v);
                                                   }
                                               }});
}

template <class T> Observable<T> Observable<T>::First() const
{
    return First([](const T&) { return true; });
}

template <class T> template <class P> Observable<T> Observable<T>::First(P predicate) const
{
    return Detail::Lift<T>(*this, Detail::FirstHandler<T, P>{std::move(predicate)});
}

template <class T> Observable<T> Observable<T>::Distinct() const
{
    return Detail::Lift<T>(*this,
                           Detail::NextHandler{[seen = Detail::SeenSet<T>{}](const T& v, auto& s) mutable
                                               {
                                                   // Every distinct value stays stored for as long as
                                                   // the handler lives, so memory grows on a long
                                                   // stream of varied values.
                                                   if (seen.Insert(v))
                                                   {
                                                       s.Emit(v);
                                                   }
                                               }});
}

template <class T> Observable<T> Observable<T>::DistinctUntilChanged() const
{
    return Detail::Lift<T>(*this, Detail::NextHandler{[last = std::optional<T>{}](const T& v, auto& s) mutable
                                                      {
                                                          // `last` starts empty, so the first value passes
                                                          // whatever it is. Only neighbours are compared: 1,
                                                          // 1, 2, 1 gives 1, 2, 1.
                                                          if (last && *last == v)
                                                          {
                                                              return;
                                                          }
                                                          // Stored before emitting, so that if a subscriber
                                                          // pushes a new value from inside Emit, the older one
                                                          // does not overwrite it afterwards.
                                                          last = v;
                                                          s.Emit(v);
                                                      }});
}

} // namespace Engine::Rx
