#include "engine/core/Log.h"

#include <memory>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace Engine::Log
{
namespace
{

struct Listener
{
    ListenerId Id;
    std::function<void(Level, std::string_view)> Callback;
};

struct State
{
    std::shared_ptr<spdlog::logger> Logger;
    Level Minimum = Level::Info;
    std::vector<Listener> Listeners;
    ListenerId NextId = 1;
    bool InListener = false;

    State()
    {
        Logger = std::make_shared<spdlog::logger>("engine",
                                                  std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        Logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        Logger->set_level(spdlog::level::trace);
    }
};

State& GetState()
{
    static State state;
    return state;
}

spdlog::level::level_enum ToSpd(Level level)
{
    switch (level)
    {
    case Level::Debug:
        return spdlog::level::debug;
    case Level::Info:
        return spdlog::level::info;
    case Level::Warning:
        return spdlog::level::warn;
    case Level::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void Write(Level level, std::string_view message)
{
    State& state = GetState();
    if (level < state.Minimum)
        return;
    state.Logger->log(ToSpd(level), "{}", message);
    // A listener that logs must not recurse into the listeners again.
    if (state.InListener || state.Listeners.empty())
        return;
    state.InListener = true;
    auto listeners = state.Listeners;
    for (auto& listener : listeners)
    {
        try
        {
            listener.Callback(level, message);
        }
        catch (...)
        {
            state.Logger->error("log listener threw while handling a message");
        }
    }
    state.InListener = false;
}

void SetLevel(Level level)
{
    GetState().Minimum = level;
}

Level CurrentLevel()
{
    return GetState().Minimum;
}

ListenerId AddListener(std::function<void(Level, std::string_view)> listener)
{
    State& state = GetState();
    ListenerId id = state.NextId++;
    state.Listeners.push_back({id, std::move(listener)});
    return id;
}

void RemoveListener(ListenerId id)
{
    std::erase_if(GetState().Listeners, [id](const Listener& l) { return l.Id == id; });
}

} // namespace Engine::Log
