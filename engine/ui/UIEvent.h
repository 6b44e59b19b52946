#pragma once
// A list of listeners a widget calls (Button click, Toggle/Slider value,
// InputField end-edit). A listener that throws is logged and the others
// still run.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace Engine::UI
{

template <class... Args> class UIEvent
{
public:
    using ListenerId = std::uint64_t;
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener)
    {
        listeners.emplace_back(++lastId, std::move(listener));
        return lastId;
    }
    void RemoveListener(ListenerId id)
    {
        std::erase_if(listeners, [&](const auto& e) { return e.first == id; });
    }
    void RemoveAllListeners() { listeners.clear(); }
    std::size_t ListenerCount() const { return listeners.size(); }

    void Invoke(Args... args)
    {
        // Listeners may add or remove listeners while being called.
        auto snapshot = listeners;
        for (auto& [id, listener] : snapshot)
        {
            try
            {
                listener(args...);
            }
            catch (const std::exception& e)
            {
                Log::Error("Exception in UI event listener: {}", e.what());
            }
            catch (...)
            {
                Log::Error("Exception in UI event listener: unknown exception");
            }
        }
    }

private:
    std::vector<std::pair<ListenerId, Listener>> listeners;
    ListenerId lastId = 0;
};

} // namespace Engine::UI
