/*
 * Advances a Bullet world by fixed steps and turns trigger contacts into enter and exit events. A
 * step simulates, lets the triggers follow, then runs a second dispatcher over each ghost object's
 * pair list, because the world's own dispatcher refuses ghosts. Each trigger keeps what it found
 * last time, while the world keeps one sorted overlap list and a parallel list of counts. Those
 * two are updated from small count changes, or rebuilt from all triggers when overlapsDirty is
 * set, which happens when a trigger registers or a collider is forgotten.
 */
#include "engine/physics/native/World.h"

#include <algorithm>
#include <fmt/format.h>
#include <ostream>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/native/Body.h"
#include "engine/physics/native/Convert.h"
#include "engine/physics/native/StepBroadphase.h"
#include "engine/physics/native/StepWorld.h"
#include "engine/physics/native/Trigger.h"

namespace Engine
{

// The greater enumerator of the two modes decides, so the declaration order of
// PhysicsMaterialCombine is a priority order and swapping the materials gives the same result. For
// 0.2 and 0.6, Average gives 0.4, Minimum 0.2, Multiply 0.12 and Maximum 0.6.
float CombineMaterialValue(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB)
{
    switch (std::max(modeA, modeB))
    {
    case PhysicsMaterialCombine::Average:
        return (a + b) * 0.5f;
    case PhysicsMaterialCombine::Minimum:
        return std::min(a, b);
    case PhysicsMaterialCombine::Multiply:
        return a * b;
    case PhysicsMaterialCombine::Maximum:
        return std::max(a, b);
    }
    // Reached only when the greater mode is none of the four values above.
    return a;
}

} // namespace Engine

namespace Engine::Physics
{
namespace
{

bool IsGhost(const btCollisionObject* o)
{
    return o->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
}

// The world's own narrow phase skips trigger volumes: their overlaps are
// computed separately, only for the pairs their ghost objects collect.
class WorldDispatcher final : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // Refusing ghosts here keeps trigger contacts out of the manifolds that the solver and Dump
    // read. The trigger dispatcher in Parts is a plain btCollisionDispatcher, so it has no such
    // test.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        if (IsGhost(a) || IsGhost(b))
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// A cast from void* adjusts no base-class offset, so a user pointer must have been stored as an
// Owner*, not as a pointer to a derived class.
const Owner* OwnerOf(const btCollisionObject* o)
{
    return static_cast<const Owner*>(o->getUserPointer());
}

// Surface values of our objects combine by their materials; objects made by
// other code keep Bullet's product.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    const Owner* oa = OwnerOf(a);
    const Owner* ob = OwnerOf(b);
    if (!oa || !ob)
        return std::min<btScalar>(a->getFriction() * b->getFriction(), 10);
    return CombineMaterialValue(oa->Material.DynamicFriction, oa->Material.FrictionCombine,
                                ob->Material.DynamicFriction, ob->Material.FrictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b)
{
    const Owner* oa = OwnerOf(a);
    const Owner* ob = OwnerOf(b);
    if (!oa || !ob)
        return a->getRestitution() * b->getRestitution();
    return CombineMaterialValue(oa->Material.Bounciness, oa->Material.BounceCombine, ob->Material.Bounciness,
                                ob->Material.BounceCombine);
}

// The larger value wins with or without owners; no combine mode is consulted for rolling friction.
btScalar CombinedRollingFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    const Owner* oa = OwnerOf(a);
    const Owner* ob = OwnerOf(b);
    if (!oa || !ob)
        return std::max(a->getRollingFriction(), b->getRollingFriction());
    return std::max(oa->Material.RollingFriction, ob->Material.RollingFriction);
}

std::string Vec(const btVector3& v)
{
    return fmt::format("({:.4f}, {:.4f}, {:.4f})", v.x(), v.y(), v.z());
}

// Compares the first serials, then the second, so (2, 9) comes before (3, 4). User is ignored, as
// in ColliderRef's equality; the sorting, duplicate removal and merging below depend on the two
// agreeing.
bool PairLess(const std::pair<ColliderRef, ColliderRef>& x, const std::pair<ColliderRef, ColliderRef>& y)
{
    return std::tie(x.first.Serial, x.second.Serial) < std::tie(y.first.Serial, y.second.Serial);
}

} // namespace

// MovedThisStep copies and compares whole transforms as raw bytes. Four 16-byte vectors make 64 in
// single precision; a double-precision Bullet build would stop here.
static_assert(sizeof(btTransform) == sizeof(Owner::SeenPose::Bytes));

// Members are destroyed in reverse order, so the world goes while the dispatcher, broadphase,
// solver and configuration it points to still exist. Keep it after them.
struct World::Parts
{
    btManifoldArray manifolds; // scratch of the trigger refinement
    btDefaultCollisionConfiguration config;
    WorldDispatcher dispatcher{&config};
    // Holds the algorithms and manifolds of trigger pairs apart from those of the simulation,
    // though both dispatchers use the same configuration.
    btCollisionDispatcher triggerDispatcher{&config};
    StepBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
};

World::World(glm::vec3 gravity)
    : native(std::make_unique<Parts>())
{
    // These are process-wide Bullet globals. Each World installs the same stateless functions, so
    // several worlds can share them.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    gCalculateCombinedRollingFrictionCallback = &CombinedRollingFriction;
    // Bullet fills a ghost object's own pair cache through this callback, and RefineTriggers reads
    // its candidates from those caches.
    native->broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&native->ghostPairs);
    native->world.setGravity(ToBt(gravity));
    native->world.setLatencyMotionStateInterpolation(false);
    // Static colliders update their bounds themselves when moved.
    native->world.setForceUpdateAllAabbs(false);
}

World::~World() = default;

glm::vec3 World::Gravity() const
{
    return ToGlm(native->world.getGravity());
}

void World::SetGravity(glm::vec3 gravity)
{
    native->world.setGravity(ToBt(gravity));
    // Bullet's setGravity also writes the new value into active bodies, so the bodies that opt out
    // are zeroed after it. In the other order they would start to fall.
    for (Body* body : bodies)
        if (!body->UseGravity())
            body->Native().setGravity(btVector3(0, 0, 0));
}

btDiscreteDynamicsWorld& World::Native()
{
    return native->world;
}

void World::Step()
{
    // With zero substeps Bullet simulates the given time in one go and carries no leftover time
    // over, so a call advances by exactly FixedStep.
    native->world.stepSimulation(FixedStep, 0, FixedStep);
    // Following comes after the simulation and before the refinement, so overlaps are judged with
    // the poses this step ended on.
    for (Trigger* trigger : triggers)
        trigger->Follow();
    RefineTriggers();
    // Raised last, because MovedThisStep uses the old value as the number of the step being
    // refined. The first step is therefore 0, which differs from the initial -1 in SeenPose.
    ++stepCount;
}

// Bit for bit: the same bits in give the same contact points out.
bool World::MovedThisStep(const btCollisionObject* object) const
{
    const Owner* owner = OwnerOf(object);
    // Without an owner there is nowhere to remember a pose, so the object counts as moved and its
    // pairs are computed in every step.
    if (!owner)
        return true;
    Owner::SeenPose& seen = owner->Seen;
    // An object met by several triggers is compared once per step; later queries get their answer
    // from ChangedAt.
    if (seen.SeenAt != stepCount)
    {
        seen.SeenAt = stepCount;
        const btTransform& pose = object->getWorldTransform();
        // The first look counts as a change whatever the bytes are. After that the comparison is
        // with the pose at the last query, which can be several steps old if no trigger asked
        // about the object in between.
        if (seen.ChangedAt < 0 || std::memcmp(seen.Bytes, &pose, sizeof pose) != 0)
        {
            std::memcpy(seen.Bytes, &pose, sizeof pose);
            seen.ChangedAt = stepCount;
        }
    }
    return seen.ChangedAt == stepCount;
}

// The ghost objects' pair lists only say that bounding boxes overlap; an
// overlap counts once the contact manifolds show real penetration.
//
// A pair whose contact points were computed before and whose two objects kept
// their poses since is not computed again: the narrow phase is a function of
// the two poses (and shapes: a changed shape comes with a new object, so a
// new pair), so its manifold already holds what it would compute. A trigger
// none of whose pairs was computed again, with the same pair list, keeps the
// overlaps it found last time; when every trigger keeps them, so does the world.
//
// The world's overlaps are the union of the triggers' own (an overlap of two
// triggers is found by both), each counted once per trigger that finds it:
// a step changes the counts of what the triggers that found something else
// gained or lost, and an overlap begins when its count leaves 0 and ends when
// it returns there.
void World::RefineTriggers()
{
    // Scratch lists kept across steps, so a step allocates nothing.
    std::vector<std::pair<ColliderRef, ColliderRef>>& now = scratchOverlaps;
    // Both lists are borrowed member buffers. GatherOverlaps and ApplyCountChanges use the same
    // buffers, but only after the loop over the triggers has ended.
    std::vector<std::pair<ColliderRef, ColliderRef>>& previous = scratchChanged;
    now.clear();
    countChanges.clear();
    btManifoldArray& manifolds = native->manifolds;
    auto& dispatcher = native->triggerDispatcher;
    const btDispatcherInfo& info = native->world.getDispatchInfo();
    btNearCallback nearCallback = dispatcher.getNearCallback();
    for (Trigger* trigger : triggers)
    {
        btPairCachingGhostObject& ghost = trigger->Native();
        btHashedOverlappingPairCache* cache = ghost.getOverlappingPairCache();
        btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
        TriggerRefinement& last = trigger->Refinement();
        const bool ghostMoved = MovedThisStep(&ghost);
        // The sizes are compared first so that indexing last.Pairs below stays in range. The keys
        // are then compared position by position, so a mere reordering of the pairs also counts as
        // a difference.
        bool same = last.Valid && !ghostMoved && last.Pairs.size() == static_cast<std::size_t>(pairs.size());
        for (int i = 0; i < pairs.size(); ++i)
        {
            btBroadphasePair& pair = pairs[i];
            auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            // Asked even when the ghost moved, to keep the other object's record current.
            // Otherwise an object going from pose A to B and back to A could look unmoved while
            // the manifold still held the contacts at B.
            const bool otherMoved = MovedThisStep(a == &ghost ? b : a);
            // A null algorithm means the narrow phase has not yet taken up this pair. If the
            // callback leaves it null, the pair is tried again next step.
            if (!pair.m_algorithm || ghostMoved || otherMoved)
            {
                nearCallback(pair, dispatcher, info);
                same = false;
            }
            else if (same && !(last.Pairs[static_cast<std::size_t>(i)] ==
                               TriggerRefinement::PairKey{pair.m_pProxy0, pair.m_pProxy1, pair.m_algorithm}))
                same = false;
        }
        if (same)
        {
            // The world's counts already include an unchanged trigger's overlaps. Only a rebuild,
            // which starts from nothing, needs them handed over again.
            if (overlapsDirty)
                now.insert(now.end(), last.Overlaps.begin(), last.Overlaps.end());
            continue;
        }
        last.Valid = true;
        last.Pairs.clear();
        // The old overlaps move into the buffer for CountChanges. What comes back in exchange is
        // leftover content from earlier use, hence the clear that follows.
        previous.swap(last.Overlaps);
        last.Overlaps.clear();
        const std::uint64_t triggerBody = trigger->BodySerial();
        const ColliderRef self = trigger->Collider();
        for (int i = 0; i < pairs.size(); ++i)
        {
            const btBroadphasePair& pair = pairs[i];
            last.Pairs.push_back({pair.m_pProxy0, pair.m_pProxy1, pair.m_algorithm});
            // Still null when the dispatcher declined the pair, so there are no manifolds to read.
            if (!pair.m_algorithm)
                continue;
            auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            const btCollisionObject* other = a == &ghost ? b : a;
            const Owner* owner = OwnerOf(other);
            if (!owner)
                continue;
            const std::uint64_t otherBody = owner->BodySerial();
            if (triggerBody == 0 && otherBody == 0)
                continue; // two static colliders never report
            if (triggerBody != 0 && triggerBody == otherBody)
                continue; // a body's own colliders
            // getAllContactManifolds appends, so without this the manifolds of the previous pair
            // would be read again for this one.
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m)
            {
                const btPersistentManifold* manifold = manifolds[m];
                // Bullet may store the ghost as either body of the manifold. The child index
                // needed is the other object's: m_index1 when the ghost is body 0, m_index0
                // otherwise.
                const bool ghostFirst = manifold->getBody0() == &ghost;
                for (int p = 0; p < manifold->getNumContacts(); ++p)
                {
                    const btManifoldPoint& point = manifold->getContactPoint(p);
                    // Manifolds can also hold points that are still slightly apart. A distance of
                    // exactly 0 counts as touching.
                    if (point.getDistance() > 0)
                        continue;
                    const ColliderRef part = owner->PartAt(ghostFirst ? point.m_index1 : point.m_index0);
                    // NewSerial starts at 1, so 0 means that no collider stands behind this child.
                    if (part.Serial == 0)
                        continue;
                    // The lower serial goes first, so two triggers that find each other produce
                    // the same pair: self 7 with part 3 is stored as (3, 7) from either side.
                    last.Overlaps.push_back(self.Serial < part.Serial ? std::pair{self, part}
                                                                      : std::pair{part, self});
                }
            }
        }
        // One collider can add the same pair once per contact point; four points must leave a
        // single entry. CountChanges needs both of its lists sorted and free of repeats.
        std::sort(last.Overlaps.begin(), last.Overlaps.end(), PairLess);
        last.Overlaps.erase(std::unique(last.Overlaps.begin(), last.Overlaps.end()), last.Overlaps.end());
        if (overlapsDirty)
            now.insert(now.end(), last.Overlaps.begin(), last.Overlaps.end());
        else
            CountChanges(previous, last.Overlaps);
    }
    // Cleared in every step, even when nothing changed, so the events never outlive the step that
    // produced them.
    events.clear();
    if (overlapsDirty)
        GatherOverlaps(now);
    else if (!countChanges.empty())
        ApplyCountChanges();
}

// Gained overlaps count +1, lost ones −1 (both lists sorted, without repeats).
void World::CountChanges(const std::vector<std::pair<ColliderRef, ColliderRef>>& before,
                         const std::vector<std::pair<ColliderRef, ColliderRef>>& after)
{
    // Walks both lists in step. With before = {A, B} and after = {B, C}, A gets -1, B is passed
    // over and C gets +1. The end checks come before each dereference.
    auto b = before.begin(), a = after.begin();
    while (b != before.end() || a != after.end())
    {
        if (a == after.end() || (b != before.end() && PairLess(*b, *a)))
            countChanges.push_back({*b++, -1});
        else if (b == before.end() || PairLess(*a, *b))
            countChanges.push_back({*a++, +1});
        else
            ++a, ++b;
    }
}

// Every trigger's overlaps gathered anew (after triggers came or went or
// overlaps were forgotten): the counts start again from them.
void World::GatherOverlaps(std::vector<std::pair<ColliderRef, ColliderRef>>& now)
{
    overlapsDirty = false;
    std::sort(now.begin(), now.end(), PairLess);
    // Sorting put equal pairs side by side, so the length of a run is the number of triggers that
    // found the overlap: 2 when two triggers find each other.
    std::vector<int> counts;
    std::vector<std::pair<ColliderRef, ColliderRef>> merged;
    for (const auto& pair : now)
        if (!merged.empty() && merged.back() == pair)
            ++counts.back();
        else
            merged.push_back(pair), counts.push_back(1);
    std::vector<std::pair<ColliderRef, ColliderRef>>& changed = scratchChanged;
    changed.clear();
    // Both inputs must be sorted by PairLess. Pairs that ForgetCollider removed are already gone
    // from overlaps, so they produce no Exit here.
    std::set_difference(overlaps.begin(), overlaps.end(), merged.begin(), merged.end(),
                        std::back_inserter(changed), PairLess);
    for (const auto& [first, second] : changed)
        events.push_back({TriggerEventKind::Exit, first, second});
    changed.clear();
    std::set_difference(merged.begin(), merged.end(), overlaps.begin(), overlaps.end(),
                        std::back_inserter(changed), PairLess);
    for (const auto& [first, second] : changed)
        events.push_back({TriggerEventKind::Enter, first, second});
    overlaps.swap(merged);
    overlapCounts.swap(counts);
}

// The step's count changes merged into the overlaps: ends first, then
// beginnings, each in the overlaps' order.
void World::ApplyCountChanges()
{
    std::sort(countChanges.begin(), countChanges.end(),
              [](const auto& x, const auto& y) { return PairLess(x.first, y.first); });
    std::vector<std::pair<ColliderRef, ColliderRef>>& merged = scratchOverlaps;
    std::vector<int>& counts = scratchCounts;
    merged.clear();
    counts.clear();
    // Held back and appended at the end, so that exits come first although both kinds are found in
    // one pass.
    std::vector<TriggerEvent> beginnings;
    auto held = overlaps.begin();
    for (auto change = countChanges.begin(); change != countChanges.end();)
    {
        const auto& pair = change->first;
        int delta = 0;
        // Adds up what all triggers reported for this pair. If one lost it and another gained it,
        // the sum is 0, the count stays and no event follows.
        for (; change != countChanges.end() && change->first == pair; ++change)
            delta += change->second;
        // Overlaps sorted before the changed pair are carried over with their counts, which keeps
        // the merged list sorted.
        for (; held != overlaps.end() && PairLess(*held, pair); ++held)
            merged.push_back(*held),
                counts.push_back(overlapCounts[static_cast<std::size_t>(held - overlaps.begin())]);
        const bool known = held != overlaps.end() && *held == pair;
        const int before = known ? overlapCounts[static_cast<std::size_t>(held - overlaps.begin())] : 0;
        if (known)
            ++held;
        const int after = before + delta;
        // A pair whose count fell to 0 is simply not copied, which removes it.
        if (after > 0)
            merged.push_back(pair), counts.push_back(after);
        if (before > 0 && after == 0)
            events.push_back({TriggerEventKind::Exit, pair.first, pair.second});
        else if (before == 0 && after > 0)
            beginnings.push_back({TriggerEventKind::Enter, pair.first, pair.second});
    }
    for (; held != overlaps.end(); ++held)
        merged.push_back(*held),
            counts.push_back(overlapCounts[static_cast<std::size_t>(held - overlaps.begin())]);
    events.insert(events.end(), beginnings.begin(), beginnings.end());
    overlaps.swap(merged);
    overlapCounts.swap(counts);
}

void World::ForgetCollider(std::uint64_t serial)
{
    // The triggers' own lists may still name this collider, so the counts can't be continued and
    // must be rebuilt. If a trigger still finds the collider in the next step, the pair is
    // reported as a new Enter.
    overlapsDirty = true;
    // Compacts both lists in place with one index, so they stay parallel and in sorted order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < overlaps.size(); ++i)
        if (overlaps[i].first.Serial != serial && overlaps[i].second.Serial != serial)
        {
            overlaps[kept] = overlaps[i];
            overlapCounts[kept++] = overlapCounts[i];
        }
    overlaps.resize(kept);
    overlapCounts.resize(kept);
    // Events of the last step that name the collider go too, so a later reader of TriggerEvents
    // gets no pointer to it.
    std::erase_if(events,
                  [serial](const auto& e) { return e.First.Serial == serial || e.Second.Serial == serial; });
}

void World::Dump(std::ostream& out) const
{
    auto labelOf = [this](std::uint64_t serial) -> std::string
    {
        for (const Trigger* t : triggers)
            if (t->Collider().Serial == serial)
                return t->Label;
        for (const StaticCollider* s : statics)
            if (s->Collider().Serial == serial)
                return s->Label;
        for (const Body* b : bodies)
            for (const auto& part : b->Parts())
                if (part.Collider.Serial == serial)
                    return b->Label;
        return "?";
    };
    out << fmt::format("step {}\n", stepCount);
    for (const Body* body : bodies)
    {
        const btRigidBody& rb = body->Native();
        out << fmt::format("  body {} \"{}\" {} {} pos {} vel {} ang {}\n", body->Serial(), body->Label,
                           body->IsKinematic() ? "kinematic" : "dynamic",
                           body->IsSleeping() ? "sleeping" : "awake", Vec(rb.getWorldTransform().getOrigin()),
                           Vec(rb.getLinearVelocity()), Vec(rb.getAngularVelocity()));
    }
    auto& dispatcher = native->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0)
            continue;
        // Distance is negative under penetration, so the smallest one is the deepest. It is
        // printed negated: -0.01 appears as depth 0.0100.
        btScalar deepest = m->getContactPoint(0).getDistance();
        for (int p = 1; p < m->getNumContacts(); ++p)
            deepest = std::min(deepest, m->getContactPoint(p).getDistance());
        const Owner* a = OwnerOf(m->getBody0());
        const Owner* b = OwnerOf(m->getBody1());
        out << fmt::format("  contact \"{}\" \"{}\" points {} depth {:.4f} at {}\n", a ? a->Label : "?",
                           b ? b->Label : "?", m->getNumContacts(), -deepest,
                           Vec(m->getContactPoint(0).getPositionWorldOnB()));
    }
    for (const auto& [first, second] : overlaps)
        out << fmt::format("  overlap \"{}\" \"{}\"\n", labelOf(first.Serial), labelOf(second.Serial));
}

void World::Register(Body* body)
{
    bodies.push_back(body);
}
void World::Unregister(Body* body)
{
    // A body can own several colliders with separate serials, and each is forgotten. Its parts
    // must still exist when this is called.
    std::erase(bodies, body);
    for (const auto& part : body->Parts())
        ForgetCollider(part.Collider.Serial);
}
void World::Register(Trigger* trigger)
{
    overlapsDirty = true;
    triggers.push_back(trigger);
}
void World::Unregister(Trigger* trigger)
{
    // Each overlap a trigger finds contains its own serial, so forgetting that serial removes all
    // it contributed.
    std::erase(triggers, trigger);
    ForgetCollider(trigger->Collider().Serial);
}
void World::Register(StaticCollider* collider)
{
    statics.push_back(collider);
}
void World::Unregister(StaticCollider* collider)
{
    std::erase(statics, collider);
    ForgetCollider(collider->Collider().Serial);
}

} // namespace Engine::Physics
