#pragma once
// Where the encrypted save records live and where their errors are written:
// the application's preference store, bound once at start-up, and the
// engine's console log.
#include <functional>
#include <string>

namespace Engine
{
class PreferenceStore;
}

namespace QN::SaveDataContext
{

// The store the records read and write; the application binds the store it
// opened (nullptr unbinds). Not owned.
void SetStore(Engine::PreferenceStore* store);
// Throws std::logic_error when no store is bound.
Engine::PreferenceStore& Store();

// Error lines of the records ("Load Error: …", "Save Error: …"). They go to
// standard error unless a sink is set (tests, the log viewer).
using LogSink = std::function<void(const std::string& line)>;
void SetErrorLog(LogSink sink);
void LogError(const std::string& line);

} // namespace QN::SaveDataContext
