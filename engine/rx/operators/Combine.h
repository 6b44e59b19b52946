/*
 * Turns several sources into one stream by subscribing one callback observer per source, with all
 * of them sharing a State that is made afresh for each subscription. The observers keep that State
 * alive through their captured shared_ptr. Its done flag is set before the final signal goes out,
 * so nothing more is forwarded after the end. A source may finish or fail while it is still being
 * subscribed, so done is checked before moving on to the next one. The State has no locks or
 * atomics, so sources must not signal from different threads at the same time.
 */
#pragma once
// Operators over several streams: Merge, Zip, WhenAll.
#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/Observable.h"

namespace Engine::Rx
{

// The values of all sources as they come; completes when all have completed,
// fails with the first error.
template <class T> Observable<T> Merge(std::vector<Observable<T>> sources)
{
    return Observable<T>(
        [sources](ObserverPtr<T> down) -> Disposable
        {
            // With no sources no callback would ever run to count down to the end, so completion
            // is sent here.
            if (sources.empty())
            {
                down->OnCompleted();
                return {};
            }
            struct State
            {
                ObserverPtr<T> down;
                std::size_t remaining;
                bool done = false;
            };
            // The count starts at the full number of sources, not at those subscribed so far. With
            // three sources, one that completes inside SubscribeRaw takes it from 3 to 2, so the
            // stream cannot complete before the others have been subscribed.
            auto state = std::make_shared<State>(State{std::move(down), sources.size()});
            auto group = std::make_shared<CompositeDisposable>();
            for (const auto& source : sources)
            {
                // An earlier source may have failed during its own SubscribeRaw; subscribing the
                // rest would start work whose values are dropped.
                if (state->done)
                {
                    break;
                }
                group->Add(source.SubscribeRaw(Detail::MakeObserver<T>(
                    [state](const T& v)
                    {
                        if (!state->done)
                        {
                            state->down->OnNext(v);
                        }
                    },
                    [state](std::exception_ptr e)
                    {
                        if (!state->done)
                        {
                            // Set before the call so that a signal arriving while downstream
                            // handles the error is ignored.
                            state->done = true;
                            state->down->OnError(e);
                        }
                    },
                    [state]
                    {
                        if (!state->done && --state->remaining == 0)
                        {
                            state->done = true;
                            state->down->OnCompleted();
                        }
                    })));
            }
            return Disposable(group);
        });
}

template <class T, class... More> Observable<T> Merge(const Observable<T>& first, const More&... more)
{
    return Merge(std::vector<Observable<T>>{first, Observable<T>(more)...});
}

template <class T> Observable<T> Observable<T>::Merge(const Observable<T>& other) const
{
    // The Rx:: qualifier is needed: inside this member, plain Merge would find the member function
    // and hide the free one.
    return Rx::Merge(std::vector<Observable<T>>{*this, other});
}

// Pairs up the n-th values of every source into a tuple; completes once a
// completed source has no value left to pair.
template <class... Ts> Observable<std::tuple<Ts...>> Zip(const Observable<Ts>&... sources)
{
    using Out = std::tuple<Ts...>;
    constexpr std::size_t N = sizeof...(Ts);
    return Observable<Out>(
        [sources...](ObserverPtr<Out> down) -> Disposable
        {
            struct State
            {
                ObserverPtr<Out> down;
                std::tuple<std::deque<Ts>...> queues;
                std::array<bool, N> completed{};
                bool done = false;

                // True when some source has completed and its queue is empty, which means no
                // further full row can form. The comma fold runs left to right, so i follows the
                // queue being tested; once finished is true the short circuit stops advancing i,
                // which no longer matters.
                bool AnyFinished()
                {
                    bool finished = false;
                    std::size_t i = 0;
                    std::apply([&](auto&... q)
                               { ((finished = finished || (completed[i++] && q.empty())), ...); },
                               queues);
                    return finished;
                }
                void Drain()
                {
                    // Emits rows while every queue has a value. With queues {1, 2} and {x}, it
                    // emits (1, x) and leaves 2 waiting. The done test is repeated each turn
                    // because a source may fail while downstream handles a row.
                    while (!done && std::apply([](auto&... q) { return (!q.empty() && ...); }, queues))
                    {
                        Out row = std::apply([](auto&... q) { return Out(q.front()...); }, queues);
                        // The row has been copied out and is removed before it is emitted, so a
                        // value that arrives during OnNext and calls Drain again cannot emit the
                        // same row twice.
                        std::apply([](auto&... q) { (q.pop_front(), ...); }, queues);
                        down->OnNext(row);
                    }
                    if (!done && AnyFinished())
                    {
                        done = true;
                        down->OnCompleted();
                    }
                }
            };
            auto state = std::make_shared<State>();
            state->down = std::move(down);
            auto group = std::make_shared<CompositeDisposable>();
            auto subscribeOne = [&]<std::size_t I>(std::integral_constant<std::size_t, I>, const auto& source)
            {
                using V = std::tuple_element_t<I, Out>;
                // If the first source completes at once without a value, Drain has already ended
                // the stream, and the remaining sources are not subscribed.
                if (state->done)
                {
                    return;
                }
                group->Add(source.SubscribeRaw(Detail::MakeObserver<V>(
                    [state](const V& v)
                    {
                        if (!state->done)
                        {
                            std::get<I>(state->queues).push_back(v);
                            state->Drain();
                        }
                    },
                    [state](std::exception_ptr e)
                    {
                        if (!state->done)
                        {
                            state->done = true;
                            state->down->OnError(e);
                        }
                    },
                    [state]
                    {
                        // Values already queued by this source can still be paired, so completion
                        // only marks the slot and Drain decides. If 2 is still waiting here, the
                        // stream stays open until the other sources supply partners for it.
                        state->completed[I] = true;
                        state->Drain();
                    })));
            };
            [&]<std::size_t... I>(std::index_sequence<I...>)
            {
                (subscribeOne(std::integral_constant<std::size_t, I>{}, sources), ...);
            }
            (std::index_sequence_for<Ts...>{});
            return Disposable(group);
        });
}

// Waits for every source to complete and emits their last values, in source
// order (a source that completed without a value contributes T{}); fails
// with the first error. An empty list emits an empty list at once.
template <class T> Observable<std::vector<T>> WhenAll(std::vector<Observable<T>> sources)
{
    static_assert(std::is_default_constructible_v<T>, "WhenAll needs a default-constructible value type");
    using Out = std::vector<T>;
    return Observable<Out>(
        [sources](ObserverPtr<Out> down) -> Disposable
        {
            if (sources.empty())
            {
                down->OnNext(Out{});
                down->OnCompleted();
                return {};
            }
            struct State
            {
                ObserverPtr<Out> down;
                // An empty optional marks a source that has sent no value, which a plain T could
                // not tell apart from a real T{}.
                std::vector<std::optional<T>> last;
                std::size_t remaining;
                bool done = false;
            };
            auto state = std::make_shared<State>(
                State{std::move(down), std::vector<std::optional<T>>(sources.size()), sources.size()});
            auto group = std::make_shared<CompositeDisposable>();
            // Sources that fail during subscription set done and stop the loop. Completion cannot
            // stop it early, because remaining counts the sources not yet subscribed too.
            for (std::size_t i = 0; i < sources.size() && !state->done; ++i)
            {
                group->Add(sources[i].SubscribeRaw(
                    Detail::MakeObserver<T>([state, i](const T& v) { state->last.at(i) = v; },
                                            [state](std::exception_ptr e)
                                            {
                                                if (!state->done)
                                                {
                                                    state->done = true;
                                                    state->down->OnError(e);
                                                }
                                            },
                                            [state]
                                            {
                                                // The short circuit leaves the count alone after an
                                                // error; otherwise only the last source to complete
                                                // goes on to build the result.
                                                if (state->done || --state->remaining != 0)
                                                {
                                                    return;
                                                }
                                                state->done = true;
                                                Out values;
                                                values.reserve(state->last.size());
                                                for (auto& v : state->last)
                                                {
                                                    // The slots can be moved from because every source
                                                    // has completed. For int sources sending 3 then 5,
                                                    // nothing, and 7, the result is {5, 0, 7}.
                                                    values.push_back(v ? std::move(*v) : T{});
                                                }
                                                state->down->OnNext(values);
                                                state->down->OnCompleted();
                                            })));
            }
            return Disposable(group);
        });
}

// Completes (with one Unit) when every source has completed.
inline Observable<Unit> WhenAll(std::vector<Observable<Unit>> sources)
{
    // The explicit template argument selects the template above. A plain WhenAll call would prefer
    // this non-template overload and recurse without end.
    return WhenAll<Unit>(std::move(sources)).AsUnitObservable();
}

} // namespace Engine::Rx
