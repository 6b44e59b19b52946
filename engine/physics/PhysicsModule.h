#pragma once
// Registers the physics component types by name (for prefabs and scenes), so
// they are known even when no code of the program names them. Safe to call
// more than once.
namespace Engine::Physics
{

void RegisterComponentTypes();

} // namespace Engine::Physics
