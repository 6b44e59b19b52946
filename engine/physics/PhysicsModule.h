#pragma once
// The physics module's registration, called once by a program's composition
// root (app/main, the solver, a test's set-up). Safe to call more than once.
namespace Engine::Physics
{

// Both below.
void Register();

// The component types by name, for prefabs and scenes: Rigidbody and the
// sphere, box, capsule and mesh colliders.
void RegisterComponentTypes();

// Adds --physics-dump (every step's bodies, contacts and overlaps on standard
// output) to App::Run.
void RegisterFlags();

} // namespace Engine::Physics
