#pragma once
// The Bullet world: fixed steps of 1/50 s, gravity, rigid bodies, static
// colliders and trigger volumes, and the trigger overlaps that began or ended
// in each step.
//
// Determinism: no motion-state interpolation, a single fixed step per call,
// and every list walked in creation order (never by address), so the same
// calls give bit-identical results in every run.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/native/PhysicsMaterial.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace Engine::Physics
{

class Body;
class Trigger;
class StaticCollider;

// One collider as the world knows it: a creation serial (for ordering) and the
// owner's pointer (for the engine layer).
struct ColliderRef
{
    std::uint64_t Serial = 0;
    void* User = nullptr;

    bool operator==(const ColliderRef& other) const { return Serial == other.Serial; }
};

enum class TriggerEventKind
{
    Enter,
    Exit,
};

// An overlap involving a trigger that began or ended in the last step.
// `First` has the lower serial.
struct TriggerEvent
{
    TriggerEventKind Kind;
    ColliderRef First;
    ColliderRef Second;
};

// Broadphase groups: who may meet whom.
namespace Filter
{
constexpr int Dynamic = 1;
constexpr int Static = 2;
constexpr int Kinematic = 4;
constexpr int BodyTrigger = 16;
constexpr int StaticTrigger = 64;
constexpr int All = Dynamic | Static | Kinematic | BodyTrigger | StaticTrigger;
} // namespace Filter

// What every Bullet object's user pointer points at.
class Owner
{
public:
    virtual ~Owner() = default;
    // The collider behind child `index` of the object's shape (-1 or 0 when it has one).
    virtual ColliderRef PartAt(int index) const = 0;
    // The rigid body the object belongs to, 0 for none.
    virtual std::uint64_t BodySerial() const = 0;
    // Label for diagnostics (the object's path).
    std::string Label;
    PhysicsMaterial Material;

    // Kept by the world's trigger refinement: the object's pose as last seen
    // (the bytes of its Bullet transform), when it was seen and when it last changed.
    struct SeenPose
    {
        alignas(16) unsigned char Bytes[64] = {};
        std::int64_t SeenAt = -1;
        std::int64_t ChangedAt = -1;
    };
    mutable SeenPose Seen;
};

// What the last refinement of one trigger found, and the pairs it read: while
// the trigger and every object of its pairs keep their poses and its pair list
// is the same, the same contacts give the same overlaps.
struct TriggerRefinement
{
    struct PairKey
    {
        const void* First;
        const void* Second;
        const void* Algorithm;
        bool operator==(const PairKey&) const = default;
    };
    std::vector<PairKey> Pairs;
    std::vector<std::pair<ColliderRef, ColliderRef>> Overlaps;
    bool Valid = false;
};

class World
{
public:
    static constexpr float FixedStep = 0.02f;

    explicit World(glm::vec3 gravity = {0.f, -9.81f, 0.f});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    glm::vec3 Gravity() const;
    void SetGravity(glm::vec3 gravity);

    // One step of FixedStep seconds, then the trigger overlaps are brought up to date.
    void Step();
    std::int64_t StepCount() const { return stepCount; }

    // The overlaps that began or ended in the last step, in a stable order.
    const std::vector<TriggerEvent>& TriggerEvents() const { return events; }
    // Every overlap currently in progress (pairs of first, second).
    const std::vector<std::pair<ColliderRef, ColliderRef>>& TriggerOverlaps() const { return overlaps; }

    // Drops every overlap involving the collider without an exit event (the
    // collider was switched off or removed).
    void ForgetCollider(std::uint64_t serial);

    // Bodies, contacts and overlaps of the current state, one per line.
    void Dump(std::ostream& out) const;

    std::uint64_t NewSerial() { return ++lastSerial; }
    btDiscreteDynamicsWorld& Native();

    // Registration by the objects themselves, in creation order.
    void Register(Body* body);
    void Unregister(Body* body);
    void Register(Trigger* trigger);
    void Unregister(Trigger* trigger);
    void Register(StaticCollider* collider);
    void Unregister(StaticCollider* collider);

    const std::vector<Body*>& Bodies() const { return bodies; }

private:
    struct Parts;
    void RefineTriggers();
    void CountChanges(const std::vector<std::pair<ColliderRef, ColliderRef>>& before,
                      const std::vector<std::pair<ColliderRef, ColliderRef>>& after);
    void GatherOverlaps(std::vector<std::pair<ColliderRef, ColliderRef>>& now);
    void ApplyCountChanges();
    // Whether the object's pose differs from the one seen in the previous step.
    bool MovedThisStep(const btCollisionObject* object) const;

    std::unique_ptr<Parts> native;
    std::int64_t stepCount = 0;
    std::uint64_t lastSerial = 0;
    std::vector<Body*> bodies;
    std::vector<Trigger*> triggers;
    std::vector<StaticCollider*> statics;
    std::vector<std::pair<ColliderRef, ColliderRef>> overlaps; // sorted by serials
    std::vector<int> overlapCounts;                            // per overlap: how many triggers find it
    std::vector<std::pair<ColliderRef, ColliderRef>> scratchOverlaps, scratchChanged;
    std::vector<int> scratchCounts;
    std::vector<std::pair<std::pair<ColliderRef, ColliderRef>, int>> countChanges; // this step's, ±1 each
    // Set when triggers come or go or overlaps are forgotten: the overlaps
    // are then gathered and sorted anew even if no trigger's own changed.
    bool overlapsDirty = true;
    std::vector<TriggerEvent> events;
};

} // namespace Engine::Physics
