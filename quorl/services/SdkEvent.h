#pragma once
// SdkEvent<Args...>: an event an outside SDK raises, with any number of
// handlers added by the code that wraps the SDK. Handlers run in the order
// added; a handler added while the event is raised runs from the next time.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Quorl::Services
{

template <class... Args> class SdkEvent
{
public:
    using Handler = std::function<void(Args...)>;

    void Add(Handler handler)
    {
        if (handler)
            handlers.push_back(std::move(handler));
    }
    void Clear() { handlers.clear(); }
    std::size_t Count() const { return handlers.size(); }

    void Invoke(Args... args) const
    {
        const auto current = handlers;
        for (const auto& handler : current)
            handler(args...);
    }

private:
    std::vector<Handler> handlers;
};

} // namespace Quorl::Services
