#pragma once
// A multicast event of the network client: handlers added and removed by
// token, called in order of addition, with the names the client uses. The
// rules are those of Engine::Signal: a handler that throws is logged and the
// others still run.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Signal.h"

namespace QN::Network
{

template <class... Args> class EventList
{
public:
    using Handler = typename Engine::Signal<Args...>::Listener;
    using Token = typename Engine::Signal<Args...>::Id;

    Token Add(Handler handler) { return handlers.Add(std::move(handler)); }
    void Remove(Token token) { handlers.Remove(token); }
    bool HasHandlers() const { return !handlers.Empty(); }
    void Clear() { handlers.Clear(); }

    void Invoke(Args... args) const { handlers.Emit(args...); }
    // Calls every handler once and leaves the event empty.
    void InvokeAndClear(Args... args) { handlers.EmitAndClear(args...); }

private:
    Engine::Signal<Args...> handlers{"network event handler"};
};

} // namespace QN::Network
