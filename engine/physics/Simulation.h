#pragma once
// The bridge between game objects and the Bullet world: one world for all
// loaded scenes, stepped once per fixed step (the AfterFixedStep frame hook).
//
// Each step: colliders and bodies whose transforms changed are brought over
// (teleports, reparenting, scale), the world steps 0.02 s, dynamic bodies
// write their pose back to their transforms, and trigger enter/exit
// notifications go to the components of both objects (and of the rigid
// bodies they belong to).
//
// The world is created with the first live body or collider and dropped with
// the last one, so a scene built again from scratch simulates bit-identically.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/native/World.h"

namespace Engine
{
class Collider;
class GameObject;
class Rigidbody;
} // namespace Engine

namespace Engine::Physics
{

struct ColliderState;

// World gravity (default (0, −9.81, 0)); kept across worlds.
glm::vec3 Gravity();
void SetGravity(glm::vec3 gravity);

// Writes the world's bodies, contacts and overlaps after every step to `out`
// (the --physics-dump diagnostic); nullptr stops it.
void SetStepDump(std::ostream* out);

// Steps taken by the current world (0 when there is none).
std::int64_t StepCount();

// While paused the fixed steps leave the world alone (no sync, no step, no
// notifications): a scene whose parts are still being put together starts
// simulating from the same world whatever number of steps its set-up took
// (which depends on the frame rate).
void SetPaused(bool paused);
bool IsPaused();

class Simulation
{
public:
    // The simulation, created (with its frame hook) on first use.
    static Simulation& Get();

    // The current world, created when needed.
    World& GetWorld();
    bool HasWorld() const { return static_cast<bool>(world); }

    // One fixed step: sync, step, write back, notify.
    void Step();

    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    // A collider's size, trigger flag, centre or material changed.
    void Rebuild(Collider& collider);
    // The live collider with this serial, else nullptr.
    Collider* Find(std::uint64_t serial) const;

    std::ostream* Dump = nullptr;
    bool Paused = false;
    glm::vec3 WorldGravity{0.f, -9.81f, 0.f};

private:
    Simulation();
    void Sync();
    void WriteBack();
    void Notify();
    void Attach(Collider& c);
    void Detach(Collider& c);
    void Build(Collider& c);
    void Teardown(Collider& c);
    void ReleaseWorldIfEmpty();
    Rigidbody* NearestBody(const Collider& c) const;

    std::unique_ptr<World> world;
    std::vector<Rigidbody*> bodies;   // registration order
    std::vector<Collider*> colliders; // registration order
    std::unordered_map<std::uint64_t, Collider*> bySerial;
    std::unordered_map<const GameObject*, int> bodyObjects; // objects with live bodies, how many each
    bool attachmentsDirty = false;
};

} // namespace Engine::Physics
