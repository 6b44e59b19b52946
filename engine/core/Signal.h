#pragma once
// A list of listeners: the one listener list of the tree (object destruction,
// scene loads, the log, window events, UI widget events, the network
// client's events, the asset loader's retry handlers and the ad SDK's events
// all use it). Observable streams (engine/rx) keep their own observer lists:
// a stream also completes and fails, which a listener list does not.
//
//     Signal<int> changed{"value-changed"};
//     auto id = changed.Add([](int v) { ... });
//     changed.Emit(3);
//     changed.Remove(id);
//
// The rules, the same for every list:
// - Listeners run in the order they were added. An emission runs the
//   listeners present when it began: a listener may add or remove listeners
//   (or destroy the list), and the change applies from the next emission on.
//   Empty listeners are skipped.
// - Exceptions: a listener that throws is caught at the list, logged as
//   "Exception in <what>: <message>", and the remaining listeners still run;
//   nothing is thrown to the emitter (the engine's rule for every callback).
// - Cost: an emission copies nothing. The listeners are shared with the
//   emissions walking them; a change made while one runs copies the list
//   once, and the running emissions go on with the list they began with.
// Main thread only, like every engine object.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The log's sink only: the formatting calls of Log.h stay out of every object.
#include "engine/core/LogSink.h"

namespace Engine
{

template <class... Args> class Signal
{
public:
    using Id = std::uint64_t;
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    // `what` names a listener in the error line ("scene-loaded listener").
    explicit Signal(std::string what)
        : state(std::make_shared<State>(State{{}, std::move(what)}))
    {
    }

    Id Add(Listener listener)
    {
        Writable().Listeners.emplace_back(++lastId, std::move(listener));
        return lastId;
    }
    void Remove(Id id)
    {
        if (!Has(id))
            return;
        std::erase_if(Writable().Listeners, [id](const auto& entry) { return entry.first == id; });
    }
    void Clear()
    {
        if (!Empty())
            Writable().Listeners.clear();
    }
    bool Empty() const { return Count() == 0; }
    std::size_t Count() const { return state ? state->Listeners.size() : 0; }

    const std::string& What() const { return state ? state->What : DefaultWhat(); }
    void SetWhat(std::string value) { Writable().What = std::move(value); }

    void Emit(Args... args) const
    {
        if (Empty())
            return;
        // Holding the state keeps the listeners (and their name) alive and
        // unchanged for this emission, whatever the listeners do.
        const std::shared_ptr<const State> held = state;
        for (const auto& entry : held->Listeners)
            Call(entry.second, held->What, args...);
    }

    // Emits to the listeners present and removes them: each runs once.
    void EmitAndClear(Args... args)
    {
        if (Empty())
            return;
        // `named` keeps the name for the error lines, whatever the listeners do.
        const std::shared_ptr<const State> named = state;
        std::vector<Entry> taken;
        const std::vector<Entry>* running = &taken;
        if (state.use_count() == 2)
        {
            // Nothing else shares the list: the listeners move out of it.
            taken = std::move(state->Listeners);
            state->Listeners.clear();
        }
        else
        {
            // An emission walks the list: it keeps it, and the list goes on with a new one.
            state = std::make_shared<State>(State{{}, named->What});
            running = &named->Listeners;
        }
        for (const auto& entry : *running)
            Call(entry.second, named->What, args...);
    }

private:
    using Entry = std::pair<Id, Listener>;
    struct State
    {
        std::vector<Entry> Listeners;
        std::string What = DefaultWhat();
    };

    static const std::string& DefaultWhat()
    {
        static const std::string what = "listener";
        return what;
    }

    bool Has(Id id) const
    {
        if (state)
            for (const auto& entry : state->Listeners)
                if (entry.first == id)
                    return true;
        return false;
    }

    // The state to change: copied first when an emission still walks it.
    State& Writable()
    {
        if (!state)
            state = std::make_shared<State>();
        else if (state.use_count() > 1)
            state = std::make_shared<State>(*state);
        return *state;
    }

    static void Call(const Listener& listener, const std::string& what, Args&... args)
    {
        if (!listener)
            return;
        try
        {
            listener(args...);
        }
        catch (...)
        {
            Log::WriteCurrentException(Log::Level::Error, "Exception in " + what, "unknown exception");
        }
    }

    std::shared_ptr<State> state;
    Id lastId = 0;
};

} // namespace Engine
