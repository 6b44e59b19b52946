#pragma once
// The preference store the encrypted save records live in: the one the
// application opened, bound once at start-up. Their error lines go to the
// engine's console log (Engine::Log, level Error).
#include <string>

#include "engine/core/Signal.h"

namespace Engine
{
class PreferenceStore;
}

namespace QN::SaveDataContext
{

// The store the records read and write; nullptr unbinds. Not owned.
void SetStore(Engine::PreferenceStore* store);
// No store could be opened: unbinds, and every record error names `reason`.
void SetUnavailable(std::string reason);
// Throws std::logic_error when no store is bound, with the reason if known.
Engine::PreferenceStore& Store();

// Writing the records to disk failed (a full disk, a vanished folder): the
// changes stay in memory, pending. Emitted on the first failure of a run of
// failures, with the reason; SaveRecovered when a later write succeeded.
Engine::Signal<const std::string&>& SaveFailed();
Engine::Signal<>& SaveRecovered();
// Whether the last write failed and changes are still pending.
bool HasFailedSave();
// Writes the pending changes of the bound store (a read-only store is left
// alone). True when nothing is pending any more; a failure is reported as above.
bool FlushStore();

} // namespace QN::SaveDataContext
