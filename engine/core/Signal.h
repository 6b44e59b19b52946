#pragma once
// A list of listeners: the one listener list of the tree (object destruction,
// scene loads, the log, window events, UI widget events, the network
// client's events and the asset loader's retry handlers all use it).
// Observable streams (engine/rx) keep their own observer lists: a stream
// also completes and fails, which a listener list does not.
//
//     Signal<int> changed{"value-changed"};
//     auto id = changed.Add([](int v) { ... });
//     changed.Emit(3);
//     changed.Remove(id);
//
// The rules, the same for every list:
// - Listeners run in the order they were added. An emission runs the
//   listeners present when it began: a listener may add or remove listeners,
//   and the change applies from the next emission on. Empty listeners are
//   skipped.
// - Exceptions: a listener that throws is caught at the list, logged as
//   "Exception in <what>: <message>", and the remaining listeners still run;
//   nothing is thrown to the emitter (the engine's rule for every callback).
// Main thread only, like every engine object.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace Engine
{

template <class... Args> class Signal
{
public:
    using Id = std::uint64_t;
    using Listener = std::function<void(Args...)>;

    // `what` names a listener in the error line ("scene-loaded listener").
    explicit Signal(std::string what = "listener")
        : what(std::move(what))
    {
    }

    Id Add(Listener listener)
    {
        listeners.emplace_back(++lastId, std::move(listener));
        return lastId;
    }
    void Remove(Id id)
    {
        std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
    }
    void Clear() { listeners.clear(); }
    bool Empty() const { return listeners.empty(); }
    std::size_t Count() const { return listeners.size(); }

    const std::string& What() const { return what; }
    void SetWhat(std::string value) { what = std::move(value); }

    void Emit(Args... args) const
    {
        if (listeners.empty())
            return;
        const auto snapshot = listeners;
        for (const auto& entry : snapshot)
            Call(entry.second, args...);
    }

    // Emits to the listeners present and removes them: each runs once.
    void EmitAndClear(Args... args)
    {
        const auto taken = std::move(listeners);
        listeners.clear();
        for (const auto& entry : taken)
            Call(entry.second, args...);
    }

private:
    void Call(const Listener& listener, Args&... args) const
    {
        if (!listener)
            return;
        try
        {
            listener(args...);
        }
        catch (const std::exception& e)
        {
            Log::Error("Exception in {}: {}", what, e.what());
        }
        catch (...)
        {
            Log::Error("Exception in {}: unknown exception", what);
        }
    }

    std::vector<std::pair<Id, Listener>> listeners;
    Id lastId = 0;
    std::string what;
};

} // namespace Engine
