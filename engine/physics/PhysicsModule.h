#pragma once
// Registers the physics component types by name (for prefabs and scenes), so
// they are known even when no code of the program names them. Safe to call
// more than once.
namespace Engine::Physics
{

void RegisterComponentTypes();

// Adds --physics-dump (every step's bodies, contacts and overlaps on standard
// output) to App::Run. Done once by the physics module itself; safe to call again.
void RegisterFlags();

} // namespace Engine::Physics
