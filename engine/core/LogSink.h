#pragma once
// Where the engine log's lines go: the level below which they are dropped,
// the listeners that see them (an in-game console, tests that check what was
// reported) and Write, which takes a finished line. Code that writes log
// lines includes Log.h (the formatting calls); code that only listens or
// sets the level includes this header and stays clear of the formatter.
#include <cstdint>
#include <functional>
#include <string_view>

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
// Inside a catch block: writes `context`, ": " and the message of the
// exception being handled; for one that is not a std::exception, `unknown`
// in place of the message, or `context` alone when `unknown` is empty.
void WriteCurrentException(Level level, std::string_view context, std::string_view unknown = {});

// Messages below `level` are dropped (default Info).
void SetLevel(Level level);
Level CurrentLevel();

// Listeners see every message that passes the level, after it went to stderr.
ListenerId AddListener(std::function<void(Level, std::string_view)> listener);
void RemoveListener(ListenerId id);

} // namespace Engine::Log
