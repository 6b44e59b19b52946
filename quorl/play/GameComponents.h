#pragma once
// Registers every gameplay component under its type name, so scene and
// stage files can name them. Call once at start-up (idempotent), beside
// Engine::Physics::Register() for the physics types the stage files use.
namespace Quorl::Game
{

void RegisterComponents();

} // namespace Quorl::Game
