#pragma once
// The debug-log lines of the service wrappers, plain and error level. Each
// line goes to the game's debug log (QNDebug's basic log, kept in debug mode
// and listed by the log viewer) and to the engine's console, so a failing
// outside service is visible in release builds too.
//
// Outside SDKs report from their own threads, while the debug log belongs to
// the main thread: a line written on another thread waits in a queue and is
// written on the main thread, at the next PumpLog() (once per frame, hooked
// by InstallLogPump) or the next line written there. Order is kept.
#include <string_view>

namespace Quorl::Services
{

void Log(std::string_view message);
void LogError(std::string_view message);

// Writes the lines queued by other threads; main thread only.
void PumpLog();
// Hooks PumpLog into every frame; main thread, once per run (again after a
// world reset).
void InstallLogPump();

} // namespace Quorl::Services
