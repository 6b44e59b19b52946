#pragma once
// A list of listeners a widget calls (Button click, Toggle/Slider value,
// InputField end-edit), with the names widgets use. The rules are those of
// Engine::Signal: a listener that throws is logged and the others still run.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/Signal.h"

namespace Engine::UI
{

template <class... Args> class UIEvent
{
public:
    using ListenerId = typename Signal<Args...>::Id;
    using Listener = typename Signal<Args...>::Listener;

    ListenerId AddListener(Listener listener) { return listeners.Add(std::move(listener)); }
    void RemoveListener(ListenerId id) { listeners.Remove(id); }
    void RemoveAllListeners() { listeners.Clear(); }
    std::size_t ListenerCount() const { return listeners.Count(); }

    void Invoke(Args... args) { listeners.Emit(args...); }

private:
    Signal<Args...> listeners{"UI event listener"};
};

} // namespace Engine::UI
