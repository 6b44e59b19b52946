#pragma once
// A multicast event: handlers added and removed by token, called in order of
// addition.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace QN::Network
{

template <class... Args> class EventList
{
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Add(Handler handler)
    {
        handlers.emplace_back(++lastToken, std::move(handler));
        return lastToken;
    }
    void Remove(Token token)
    {
        std::erase_if(handlers, [token](const auto& entry) { return entry.first == token; });
    }
    bool HasHandlers() const { return !handlers.empty(); }
    void Clear() { handlers.clear(); }

    // Calls a snapshot of the handlers, so that handlers may add or remove.
    void Invoke(Args... args) const
    {
        const auto snapshot = handlers;
        for (const auto& entry : snapshot)
            if (entry.second)
                entry.second(args...);
    }

    // Takes every handler out, leaving the event empty.
    std::vector<Handler> Take()
    {
        std::vector<Handler> taken;
        for (auto& entry : handlers)
            taken.push_back(std::move(entry.second));
        handlers.clear();
        return taken;
    }

private:
    std::vector<std::pair<Token, Handler>> handlers;
    Token lastToken = 0;
};

} // namespace QN::Network
