/*
 * Writes engine messages to stderr through one spdlog logger and then passes them to registered
 * listeners. The level threshold is applied once, in Write, so a message below it reaches neither.
 * Logger, threshold and listeners share one state object, built on first use, which lets code log
 * without any set-up call.
 */
#include "engine/core/Log.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/core/Signal.h"

namespace Engine::Log
{
namespace
{

// Colours on a terminal, unless the user asked for none (NO_COLOR set and not empty).
spdlog::color_mode ColorMode()
{
    const char* noColor = std::getenv("NO_COLOR");
    return noColor != nullptr && *noColor != '\0' ? spdlog::color_mode::never : spdlog::color_mode::automatic;
}

struct State
{
    std::shared_ptr<spdlog::logger> Logger;
    Level Minimum = Level::Info;
    Signal<Level, std::string_view> Listeners{"log listener"};
    bool InListener = false;

    State()
    {
        Logger = std::make_shared<spdlog::logger>(
            "engine", std::make_shared<spdlog::sinks::stderr_color_sink_mt>(ColorMode()));
        Logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // The logger lets every level through, since spdlog's own default would drop debug
        // messages even after SetLevel had allowed them; Minimum alone decides.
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
    // The text is passed as an argument, not as the format, so braces in a message are printed as
    // they are.
    state.Logger->log(ToSpd(level), "{}", message);
    // A listener that logs must not recurse into the listeners again.
    // A listener that throws is reported to stderr only (the flag is still set).
    if (state.InListener || state.Listeners.Empty())
        return;
    state.InListener = true;
    state.Listeners.Emit(level, message);
    state.InListener = false;
}

// Call it only from inside a catch block: the bare throw rethrows the exception being handled, and
// with none it ends the program. A context of "Load" and a what() of "no file" give "Load: no
// file"; for a type not derived from std::exception, `unknown` takes the place of what(), or
// nothing is appended when it is empty.
void WriteCurrentException(Level level, std::string_view context, std::string_view unknown)
{
    std::string line(context);
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        line.append(": ").append(e.what());
    }
    catch (...)
    {
        if (!unknown.empty())
            line.append(": ").append(unknown);
    }
    Write(level, line);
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
    return GetState().Listeners.Add(std::move(listener));
}

void RemoveListener(ListenerId id)
{
    GetState().Listeners.Remove(id);
}

} // namespace Engine::Log
