#pragma once
// Engine console log: one line per message to stderr (spdlog), plus optional
// listeners (an in-game console, tests that check what was reported).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace Engine::Log
{

enum class Level
{
    Debug,
    Info,
    Warning,
    Error,
};

using ListenerId = std::uint64_t;

void Write(Level level, std::string_view message);

// Messages below `level` are dropped (default Info).
void SetLevel(Level level);
Level CurrentLevel();

// Listeners see every message that passes the level, after it went to stderr.
ListenerId AddListener(std::function<void(Level, std::string_view)> listener);
void RemoveListener(ListenerId id);

template <class... Args> void Debug(fmt::format_string<Args...> format, Args&&... args)
{
    Write(Level::Debug, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args> void Info(fmt::format_string<Args...> format, Args&&... args)
{
    Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args> void Warning(fmt::format_string<Args...> format, Args&&... args)
{
    Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args> void Error(fmt::format_string<Args...> format, Args&&... args)
{
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

} // namespace Engine::Log
