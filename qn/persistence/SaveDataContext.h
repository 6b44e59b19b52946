#pragma once
// The preference store the encrypted save records live in: the one the
// application opened, bound once at start-up. Their error lines go to the
// engine's console log (Engine::Log, level Error).
#include <string>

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

} // namespace QN::SaveDataContext
