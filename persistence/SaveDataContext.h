#pragma once
// The preference store the encrypted save records live in: the one the
// application opened, bound once at start-up. Their error lines go to the
// engine's console log (Engine::Log, level Error).
namespace Engine
{
class PreferenceStore;
}

namespace QN::SaveDataContext
{

// The store the records read and write; nullptr unbinds. Not owned.
void SetStore(Engine::PreferenceStore* store);
// Throws std::logic_error when no store is bound.
Engine::PreferenceStore& Store();

} // namespace QN::SaveDataContext
