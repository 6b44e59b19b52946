#pragma once
// Engine console log: one line per message to stderr (spdlog), formatted
// here; levels and listeners are in LogSink.h.
#include <utility>

#include <fmt/format.h>

#include "engine/core/LogSink.h"

namespace Engine::Log
{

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
