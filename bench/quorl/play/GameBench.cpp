// The busiest stage stepped headless for 250 physics steps through the real
// components (scene, stage, touch tracker, controller, hole, stage balls),
// beside bare Bullet doing the same physics work: the same bodies, shapes,
// materials, drag, rest thresholds and trigger volumes, overlaps refined from
// the triggers' pair lists as the engine does (with the engine's rule: a pair
// whose contacts were computed and whose two objects kept their poses bit for
// bit since is not computed again), and what the component run did replayed
// at the same steps: merges, wake-ups, the player ball's growth, its switch
// from kinematic to dynamic at the shot, and the velocities and forces the
// game gave it before each step (so both player balls roll the same path and
// the overlaps begin and end at the same steps; the two event counts differ by
// the merged ball alone: the engine drops its overlaps without events, and
// once it forgot the ball no longer lists the enter that merged it). Both run
// with the stage's own balls and with more of them (copies of its first ball,
// resting in lanes beside the player's line). The first step is not timed
// (see UntimedSteps). And the solver's per-shot routine, reported as shots
// per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "engine/assets/Resources.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Simulation.h"
#include "engine/physics/native/Body.h"
#include "quorl/play/stage/StageBall.h"
#include "tools/solver/HeadlessStage.h"
#include "tools/solver/Solver.h"

namespace
{

namespace Solver = Quorl::Tools::Solver;
using Quorl::Game::Stage::StageBall;

constexpr int Steps = 250;
// The first step is outside the clock on both sides: in it the engine builds
// the Bullet objects of the loaded scene, which the bare side builds before
// its first step. Timed: the steps after it, the per-step cost.
constexpr int UntimedSteps = 1;
const std::filesystem::path Content = QUORL_CONTENT_DIR;
const glm::vec2 FullPull{0.f, 500.f};

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The stage whose file holds the most colliders.
int BusiestStage()
{
    int best = 1;
    std::size_t most = 0;
    for (int stage = 1; stage < 1000; ++stage)
    {
        std::ostringstream name;
        name << "Stage" << (stage < 10 ? "00" : stage < 100 ? "0" : "") << stage << ".prefab.json";
        std::ifstream in(Content / "Stages" / name.str());
        if (!in)
            break;
        std::stringstream text;
        text << in.rdbuf();
        const std::size_t colliders = Count(text.str(), "Collider\"");
        if (colliders > most)
            most = colliders, best = stage;
    }
    return best;
}

struct Harness
{
    Solver::TemporarySaveStore store;
    int stage = BusiestStage();

    Harness()
    {
        Solver::RegisterComponents();
        Engine::Resources::SetContentDirectory(Content);
        Solver::UseSceneDirectory(Content / "Scenes");
        store.SetProgress(stage, false);
    }
};

Harness& Shared()
{
    static Harness harness;
    return harness;
}

// Copies of the stage's first ball until the stage holds `balls` stage balls,
// row by row in four lanes beside the player's line, each clear of every
// other collider by 0.6 across the ground.
void AddStageBalls(std::size_t balls)
{
    const std::vector<StageBall*> existing = Engine::FindObjectsOfType<StageBall>();
    if (existing.empty() || existing.size() >= balls)
        return;
    const Engine::GameObject& model = *existing.front()->GetGameObject();
    Engine::Transform* stageRoot = model.GetTransform()->Parent();
    const glm::vec3 origin = model.GetTransform()->Position();
    std::vector<glm::vec2> taken;
    for (const Engine::Collider* c : Engine::FindObjectsOfType<Engine::Collider>())
        if (c->GetTransform()->Root()->GetGameObject()->Name() != "PlayerBall")
            taken.push_back({c->GetTransform()->Position().x, c->GetTransform()->Position().z});
    std::size_t missing = balls - existing.size();
    for (float z = origin.z - 1.f; missing > 0 && z < origin.z + 12.f; z += 0.62f)
        for (const float x : {-1.5f, -0.8f, 0.8f, 1.5f})
        {
            const glm::vec2 at{origin.x + x, z};
            if (missing == 0 || std::any_of(taken.begin(), taken.end(),
                                            [&](glm::vec2 t) { return glm::distance(t, at) < 0.6f; }))
                continue;
            Engine::GameObject* copy = Engine::Instantiate(model, stageRoot);
            copy->GetTransform()->SetPosition({at.x, origin.y, at.y});
            taken.push_back(at);
            --missing;
        }
}

// The stored stage loaded with `balls` stage balls (at least its own).
struct LoadedRun
{
    std::unique_ptr<Engine::Testing::FrameRunner> Runner =
        std::make_unique<Engine::Testing::FrameRunner>(Engine::Time::FixedDeltaTime());
    std::string Error;

    explicit LoadedRun(std::size_t balls)
    {
        Engine::Input::Reset();
        Engine::Input::UseTimeline(Solver::PullTimeline({270.f, 640.f}, FullPull, 2));
        const Solver::LoadedStage loaded = Solver::LoadStoredStage(*Runner);
        Error = loaded.Manager ? "" : loaded.Error.empty() ? "the stage does not load" : loaded.Error;
        if (Error.empty())
            AddStageBalls(balls);
    }
    ~LoadedRun()
    {
        Runner.reset();
        Engine::Input::Reset();
    }
};

// The timed parts, out of line so that an instruction count (callgrind
// --toggle-collect='*TimedSteps*') sees exactly what the clock sees.
[[gnu::noinline]] void ComponentTimedSteps(Engine::Testing::FrameRunner& runner)
{
    runner.Step(Steps - UntimedSteps); // one fixed step per frame
}

void BM_WholeStageComponents(benchmark::State& state)
{
    Harness& h = Shared();
    const auto balls = static_cast<std::size_t>(state.range(0));
    std::size_t bodies = 0, colliders = 0, stageBalls = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto run = std::make_unique<LoadedRun>(balls);
        if (!run->Error.empty())
        {
            state.SkipWithError(run->Error.c_str());
            break;
        }
        bodies = Engine::FindObjectsOfType<Engine::Rigidbody>().size();
        colliders = Engine::FindObjectsOfType<Engine::Collider>().size();
        stageBalls = Engine::FindObjectsOfType<StageBall>().size();
        const std::int64_t before = Engine::Physics::StepCount();
        run->Runner->Step(UntimedSteps);
        state.ResumeTiming();
        ComponentTimedSteps(*run->Runner);
        state.PauseTiming();
        if (Engine::Physics::StepCount() - before != Steps)
        {
            state.SkipWithError("the frames did not step the physics once each");
            break; // no more timing calls after an error
        }
        run.reset();
        state.ResumeTiming();
    }
    state.counters["stage"] = h.stage;
    state.counters["balls"] = static_cast<double>(stageBalls);
    state.counters["bodies"] = static_cast<double>(bodies);
    state.counters["colliders"] = static_cast<double>(colliders);
    state.SetItemsProcessed(state.iterations() * (Steps - UntimedSteps));
}

// The broadphase groups the engine gives its objects (who may meet whom).
namespace Group
{
constexpr int Dynamic = 1, Static = 2, Kinematic = 4, BodyTrigger = 16, StaticTrigger = 64;
constexpr int All = Dynamic | Static | Kinematic | BodyTrigger | StaticTrigger;
} // namespace Group

// Like the engine, the world's narrow phase skips trigger volumes; their
// overlaps are refined from their own pair lists.
class SkipGhosts final : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
            b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// What one step of the component run did: a stage ball merged or woken, the
// player ball's collider resized (it grows after a merge), or the game made
// the player ball dynamic (the shot) or kinematic, or set its velocities or
// the forces on it for the next step (the shot, the pull towards the hole,
// the speed limit).
struct RunEvent
{
    enum Kind
    {
        Merged,
        Woken,
        PlayerResized,
        PlayerPushed,
        PlayerKinematic,
    };
    int Step;
    Kind What;
    std::size_t Ball = 0;
    float Radius = 0.f;
    glm::vec3 Velocity{0.f}, AngularVelocity{0.f}, Force{0.f}, Torque{0.f};
    bool Kinematic = false;
};

bool IsPlayerSolid(const Engine::Collider& c)
{
    return !c.IsTrigger() && (c.GetGameObject()->Tag() == "Player" ||
                              c.GetTransform()->Root()->GetGameObject()->Name() == "PlayerBall");
}

// The player ball's radius in the world, as its shape is built.
glm::vec3 ToGlm(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

float WorldRadius(const Engine::SphereCollider& c)
{
    const glm::vec3 s = glm::abs(c.GetTransform()->LossyScale());
    return c.Radius() * std::max({s.x, s.y, s.z});
}

// The loaded stage's colliders as plain Bullet objects: the same shapes,
// places, masses, frictions, triggers and broadphase groups, the player ball
// given the full-power shot's speed.
struct BareStage
{
    struct Volume
    {
        std::unique_ptr<btPairCachingGhostObject> Ghost;
        btRigidBody* Body = nullptr; // followed when it moves
        btTransform Local;           // in the body's frame
    };
    struct Ball
    {
        Volume* Trigger = nullptr;
        std::unique_ptr<btRigidBody> Solid; // in the world once woken
        bool InWorld = false;
    };

    btDefaultCollisionConfiguration config;
    SkipGhosts dispatcher{&config};
    btCollisionDispatcher triggerDispatcher{&config};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<Volume>> volumes;
    std::vector<Ball> balls;
    btRigidBody* player = nullptr;
    float playerMass = 1.f;
    bool playerKinematic = false;
    std::vector<std::pair<const void*, const void*>> overlaps;
    std::size_t events = 0;
    // Per object (its user index): the pose last seen, the step it was seen
    // at and the step it last changed, as the engine keeps them.
    struct SeenPose
    {
        alignas(16) unsigned char Pose[sizeof(btTransform)] = {};
        int SeenAt = -1;
        int ChangedAt = -1;
    };
    std::vector<SeenPose> seen;
    int stepCount = 0;

    void Track(btCollisionObject& o)
    {
        o.setUserIndex(static_cast<int>(seen.size()));
        seen.emplace_back();
    }

    bool MovedThisStep(const btCollisionObject& o)
    {
        SeenPose& s = seen[static_cast<std::size_t>(o.getUserIndex())];
        if (s.SeenAt != stepCount)
        {
            s.SeenAt = stepCount;
            const btTransform& pose = o.getWorldTransform();
            if (s.ChangedAt < 0 || std::memcmp(s.Pose, &pose, sizeof pose) != 0)
            {
                std::memcpy(s.Pose, &pose, sizeof pose);
                s.ChangedAt = stepCount;
            }
        }
        return s.ChangedAt == stepCount;
    }

    static std::unique_ptr<btCollisionShape> ShapeOf(const Engine::Collider& c, glm::vec3 scale)
    {
        scale = glm::abs(scale);
        if (auto* s = dynamic_cast<const Engine::SphereCollider*>(&c))
            return std::make_unique<btSphereShape>(s->Radius() * std::max({scale.x, scale.y, scale.z}));
        if (auto* b = dynamic_cast<const Engine::BoxCollider*>(&c))
        {
            const glm::vec3 half = b->Size() * scale * 0.5f;
            return std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
        }
        if (auto* k = dynamic_cast<const Engine::CapsuleCollider*>(&c))
            return std::make_unique<btCapsuleShape>(k->Radius() * scale.x,
                                                    std::max(0.f, k->Height() - 2 * k->Radius()) * scale.y);
        if (auto* m = dynamic_cast<const Engine::MeshCollider*>(&c))
        {
            if (m->Mesh() == "Cone")
                return std::make_unique<btConeShape>(0.5f * scale.x, scale.y);
            if (m->Mesh() == "Cylinder")
                return std::make_unique<btCylinderShape>(btVector3(0.5f * scale.x, scale.y, 0.5f * scale.z));
            if (m->Mesh() == "Sphere")
                return std::make_unique<btSphereShape>(0.5f * scale.x);
        }
        return std::make_unique<btBoxShape>(btVector3(0.5f * scale.x, 0.5f * scale.y, 0.5f * scale.z));
    }

    static btTransform PlaceOf(const Engine::Collider& c)
    {
        const Engine::Transform* t = c.GetTransform();
        const glm::vec3 p = t->Position() + t->Rotation() * (c.Center() * t->LossyScale());
        const glm::quat q = t->Rotation();
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }

    btCollisionShape* Shape(const Engine::Collider& c)
    {
        return shapes.emplace_back(ShapeOf(c, c.GetTransform()->LossyScale())).get();
    }

    // Bullet's damping for the engine's drag: velocity times max(0, 1 − drag × step) a step.
    static float DampingFor(float drag)
    {
        const double step = Engine::Time::FixedDeltaTime();
        const double factor = std::max(0.0, 1.0 - static_cast<double>(drag) * step);
        return static_cast<float>(std::clamp(1.0 - std::pow(factor, 1.0 / step), 0.0, 1.0));
    }

    std::unique_ptr<btRigidBody> BodyOf(const Engine::Collider& c, const Engine::Rigidbody& rb,
                                        bool kinematic)
    {
        btCollisionShape* shape = Shape(c);
        const float mass = kinematic ? 0.f : rb.Mass();
        btVector3 inertia(0, 0, 0);
        if (mass > 0)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = PlaceOf(c);
        info.m_friction = std::sqrt(c.Material().DynamicFriction);
        info.m_restitution = c.Material().Bounciness;
        info.m_rollingFriction = c.Material().RollingFriction;
        info.m_linearDamping = DampingFor(rb.Drag());
        info.m_angularDamping = DampingFor(rb.AngularDrag());
        // The engine's rest thresholds: a slowly rolling ball keeps rolling.
        info.m_linearSleepingThreshold = 0.1f;
        info.m_angularSleepingThreshold = 0.15f;
        auto body = std::make_unique<btRigidBody>(info);
        Track(*body);
        if (kinematic)
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        return body;
    }

    Volume* AddVolume(const Engine::Collider& c, btRigidBody* body, bool onBody)
    {
        auto& v = volumes.emplace_back(std::make_unique<Volume>());
        v->Ghost = std::make_unique<btPairCachingGhostObject>();
        Track(*v->Ghost);
        v->Ghost->setCollisionShape(Shape(c));
        v->Ghost->setCollisionFlags(v->Ghost->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        v->Ghost->forceActivationState(DISABLE_DEACTIVATION);
        v->Ghost->setWorldTransform(PlaceOf(c));
        v->Body = body;
        v->Local = body ? body->getWorldTransform().inverse() * PlaceOf(c) : btTransform::getIdentity();
        if (onBody)
            world.addCollisionObject(v->Ghost.get(), Group::BodyTrigger, Group::All);
        else
            world.addCollisionObject(v->Ghost.get(), Group::StaticTrigger,
                                     Group::Dynamic | Group::Kinematic | Group::BodyTrigger);
        return v.get();
    }

    BareStage()
    {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        // Stage balls: a trigger now, a solid body once woken.
        std::vector<const Engine::Collider*> ballColliders;
        for (StageBall* ball : Engine::FindObjectsOfType<StageBall>())
        {
            Ball& b = balls.emplace_back();
            const auto* rb = ball->GetGameObject()->GetComponent<Engine::Rigidbody>();
            for (const auto* c : ball->GetGameObject()->GetComponentsInChildren<Engine::Collider>())
            {
                ballColliders.push_back(c);
                if (c->IsTrigger())
                    b.Trigger = AddVolume(*c, nullptr, true);
                else if (rb)
                    b.Solid = BodyOf(*c, *rb, false);
            }
        }
        for (const Engine::Collider* c : Engine::FindObjectsOfType<Engine::Collider>())
        {
            if (std::find(ballColliders.begin(), ballColliders.end(), c) != ballColliders.end())
                continue;
            const Engine::Rigidbody* rb = c->AttachedRigidbody();
            if (c->IsTrigger())
                AddVolume(*c, nullptr, rb != nullptr);
            else if (rb)
            {
                auto body = BodyOf(*c, *rb, rb->IsKinematic());
                if (IsPlayerSolid(*c))
                {
                    player = body.get();
                    playerMass = rb->Mass();
                    playerKinematic = rb->IsKinematic();
                }
                if (rb->IsKinematic())
                    world.addRigidBody(body.get(), Group::Kinematic,
                                       Group::Dynamic | Group::BodyTrigger | Group::StaticTrigger);
                else
                    world.addRigidBody(body.get(), Group::Dynamic, Group::All);
                objects.push_back(std::move(body));
            }
            else
            {
                auto o = std::make_unique<btCollisionObject>();
                Track(*o);
                o->setCollisionShape(Shape(*c));
                o->setWorldTransform(PlaceOf(*c));
                o->setFriction(std::sqrt(c->Material().DynamicFriction));
                o->setRestitution(c->Material().Bounciness);
                o->setRollingFriction(c->Material().RollingFriction);
                o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
                o->forceActivationState(ISLAND_SLEEPING);
                world.addCollisionObject(o.get(), Group::Static, Group::Dynamic | Group::BodyTrigger);
                objects.push_back(std::move(o));
            }
        }
    }

    ~BareStage()
    {
        for (auto& b : balls)
            if (b.InWorld)
                world.removeRigidBody(b.Solid.get());
        for (auto& v : volumes)
            if (v->Ghost->getBroadphaseHandle())
                world.removeCollisionObject(v->Ghost.get());
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }

    // The player ball's mass, inertia and flags for its shape and role, and
    // back into the world in the group that role meets (Bullet caches the role).
    void PlacePlayer()
    {
        if (player->getBroadphaseHandle())
            world.removeRigidBody(player);
        btVector3 inertia(0, 0, 0);
        const int flags = player->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (playerKinematic)
        {
            player->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            player->setMassProps(0, inertia);
            player->setLinearVelocity(btVector3(0, 0, 0));
            player->setAngularVelocity(btVector3(0, 0, 0));
        }
        else
        {
            player->setCollisionFlags(flags);
            player->getCollisionShape()->calculateLocalInertia(playerMass, inertia);
            player->setMassProps(playerMass, inertia);
        }
        player->updateInertiaTensor();
        player->forceActivationState(ACTIVE_TAG);
        player->setDeactivationTime(0);
        if (playerKinematic)
            world.addRigidBody(player, Group::Kinematic,
                               Group::Dynamic | Group::BodyTrigger | Group::StaticTrigger);
        else
            world.addRigidBody(player, Group::Dynamic, Group::All);
    }

    void Apply(const RunEvent& e)
    {
        if (e.What == RunEvent::PlayerKinematic)
        {
            if (!player)
                return;
            playerKinematic = e.Kinematic;
            PlacePlayer();
            return;
        }
        if (e.What == RunEvent::PlayerPushed)
        {
            if (!player)
                return;
            player->setLinearVelocity(btVector3(e.Velocity.x, e.Velocity.y, e.Velocity.z));
            player->setAngularVelocity(
                btVector3(e.AngularVelocity.x, e.AngularVelocity.y, e.AngularVelocity.z));
            player->clearForces();
            player->applyCentralForce(btVector3(e.Force.x, e.Force.y, e.Force.z));
            player->applyTorque(btVector3(e.Torque.x, e.Torque.y, e.Torque.z));
            player->activate(true);
            return;
        }
        if (e.What == RunEvent::PlayerResized)
        {
            // A new shape goes in the way Bullet takes one: out of the world and back.
            if (!player)
                return;
            world.removeRigidBody(player);
            player->setCollisionShape(shapes.emplace_back(std::make_unique<btSphereShape>(e.Radius)).get());
            PlacePlayer();
            return;
        }
        Ball& b = balls.at(e.Ball);
        if (e.What == RunEvent::Merged)
        {
            if (b.Trigger && b.Trigger->Ghost->getBroadphaseHandle())
                world.removeCollisionObject(b.Trigger->Ghost.get());
            if (b.InWorld)
                world.removeRigidBody(b.Solid.get());
            b.InWorld = false;
        }
        else if (b.Solid && !b.InWorld)
        {
            world.addRigidBody(b.Solid.get(), Group::Dynamic, Group::All);
            b.InWorld = true;
            if (b.Trigger)
            {
                b.Trigger->Body = b.Solid.get();
                b.Trigger->Local =
                    b.Solid->getWorldTransform().inverse() * b.Trigger->Ghost->getWorldTransform();
            }
        }
    }

    // One step: the world, the triggers following their bodies, and the
    // overlaps that show real penetration in their contact manifolds.
    void Step()
    {
        world.stepSimulation(Engine::Time::FixedDeltaTime(), 0, Engine::Time::FixedDeltaTime());
        for (auto& v : volumes)
            if (v->Body && v->Body->isActive() && v->Ghost->getBroadphaseHandle())
            {
                v->Ghost->setWorldTransform(v->Body->getWorldTransform() * v->Local);
                world.updateSingleAabb(v->Ghost.get());
            }
        std::vector<std::pair<const void*, const void*>> now;
        btManifoldArray manifolds;
        const btDispatcherInfo& info = world.getDispatchInfo();
        const btNearCallback nearCallback = triggerDispatcher.getNearCallback();
        for (auto& v : volumes)
        {
            btPairCachingGhostObject& ghost = *v->Ghost;
            if (!ghost.getBroadphaseHandle())
                continue;
            btBroadphasePairArray& pairs = ghost.getOverlappingPairCache()->getOverlappingPairArray();
            const bool ghostMoved = MovedThisStep(ghost);
            for (int i = 0; i < pairs.size(); ++i)
            {
                btBroadphasePair& pair = pairs[i];
                const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
                const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
                if (!pair.m_algorithm || ghostMoved || MovedThisStep(a == &ghost ? *b : *a))
                    nearCallback(pair, triggerDispatcher, info);
            }
            for (int i = 0; i < pairs.size(); ++i)
            {
                const btBroadphasePair& pair = pairs[i];
                if (!pair.m_algorithm)
                    continue;
                const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
                const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
                const btCollisionObject* other = a == &ghost ? b : a;
                if (other == v->Body)
                    continue;
                manifolds.resize(0);
                pair.m_algorithm->getAllContactManifolds(manifolds);
                bool touching = false;
                for (int m = 0; m < manifolds.size() && !touching; ++m)
                    for (int p = 0; p < manifolds[m]->getNumContacts() && !touching; ++p)
                        touching = manifolds[m]->getContactPoint(p).getDistance() <= 0;
                const void* self = &ghost;
                if (touching)
                    now.push_back(self < other ? std::pair(self, static_cast<const void*>(other))
                                               : std::pair(static_cast<const void*>(other), self));
            }
        }
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        std::vector<std::pair<const void*, const void*>> changed;
        std::set_symmetric_difference(overlaps.begin(), overlaps.end(), now.begin(), now.end(),
                                      std::back_inserter(changed));
        events += changed.size();
        overlaps = std::move(now);
        ++stepCount;
    }
};

// The component run stepped frame by frame, noting each merge, wake-up and
// change of the player ball's size, the player ball's velocities wherever the
// game changed them between two steps (read just before the physics step),
// and the trigger events the engine's world reported.
std::vector<RunEvent> RecordRunEvents(Engine::Testing::FrameRunner& runner, std::size_t& triggerEvents)
{
    std::vector<Engine::WeakRef<StageBall>> watched;
    for (StageBall* ball : Engine::FindObjectsOfType<StageBall>())
        watched.emplace_back(ball);
    Engine::WeakRef<Engine::SphereCollider> playerCollider;
    for (Engine::SphereCollider* c : Engine::FindObjectsOfType<Engine::SphereCollider>())
        if (IsPlayerSolid(*c))
            playerCollider = c;
    float radius = playerCollider ? WorldRadius(*playerCollider.Get()) : 0.f;
    std::vector<bool> awake(watched.size(), false), gone(watched.size(), false);
    std::vector<RunEvent> events;
    auto playerBody = [&]() -> const Engine::Rigidbody*
    { return playerCollider ? playerCollider.Get()->AttachedRigidbody() : nullptr; };
    glm::vec3 velocity{0.f}, angular{0.f}; // as the last step left them
    bool kinematic = playerBody() && playerBody()->IsKinematic();
    int step = 0;
    const auto beforeStep = Engine::FrameHooks::Add(
        Engine::FramePhase::AfterFixedStep,
        [&]
        {
            const Engine::Rigidbody* rb = playerBody();
            if (rb && rb->IsKinematic() != kinematic)
            {
                kinematic = rb->IsKinematic();
                RunEvent e{step - 1, RunEvent::PlayerKinematic};
                e.Kinematic = kinematic;
                events.push_back(e);
            }
            if (!rb)
                return;
            const btRigidBody& native = rb->NativeBody()->Native();
            const glm::vec3 force = ToGlm(native.getTotalForce()), torque = ToGlm(native.getTotalTorque());
            if (rb->Velocity() != velocity || rb->AngularVelocity() != angular || force != glm::vec3(0.f) ||
                torque != glm::vec3(0.f))
                events.push_back({step - 1, RunEvent::PlayerPushed, 0, 0.f, rb->Velocity(),
                                  rb->AngularVelocity(), force, torque});
        },
        -1); // before the physics step
    triggerEvents = 0;
    for (; step < Steps; ++step)
    {
        runner.Step(1);
        triggerEvents += Engine::Physics::Simulation::Get().GetWorld().TriggerEvents().size();
        if (const Engine::Rigidbody* rb = playerBody())
            velocity = rb->Velocity(), angular = rb->AngularVelocity();
        for (std::size_t i = 0; i < watched.size(); ++i)
        {
            StageBall* ball = watched[i].Get();
            if (!gone[i] && (!ball || ball->IsDestroyDue()))
            {
                gone[i] = true;
                events.push_back({step, RunEvent::Merged, i});
            }
            else if (ball && !awake[i] && ball->IsAwake())
            {
                awake[i] = true;
                events.push_back({step, RunEvent::Woken, i});
            }
        }
        if (const Engine::SphereCollider* c = playerCollider.Get(); c && WorldRadius(*c) != radius)
        {
            radius = WorldRadius(*c);
            events.push_back({step, RunEvent::PlayerResized, 0, radius});
        }
    }
    Engine::FrameHooks::Remove(beforeStep);
    return events;
}

// The bare run's steps from `step` to `end`, each followed by what the
// component run did in it (and what it did before the first).
struct BareRun
{
    BareStage& Bare;
    const std::vector<RunEvent>& Script;
    std::vector<RunEvent>::const_iterator Next = Script.begin();
    int Step = -1;

    void StepTo(int end)
    {
        for (; Step < end; ++Step)
        {
            if (Step >= 0)
                Bare.Step();
            for (; Next != Script.end() && Next->Step <= Step; ++Next)
                Bare.Apply(*Next);
        }
    }
};

[[gnu::noinline]] void BareTimedSteps(BareRun& run)
{
    run.StepTo(Steps);
    benchmark::DoNotOptimize(run.Bare.events);
}

void BM_WholeStageBareBullet(benchmark::State& state)
{
    Harness& h = Shared();
    const auto balls = static_cast<std::size_t>(state.range(0));
    std::size_t objectCount = 0, stageBalls = 0, merges = 0, wakes = 0, resizes = 0, pushes = 0, events = 0,
                engineEvents = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<BareStage> bare;
        std::vector<RunEvent> script;
        {
            // Mirror the loaded stage, record what its components do, drop the engine's world.
            LoadedRun run(balls);
            if (!run.Error.empty())
            {
                state.SkipWithError(run.Error.c_str());
                break;
            }
            bare = std::make_unique<BareStage>();
            script = RecordRunEvents(*run.Runner, engineEvents);
        }
        objectCount = bare->objects.size() + bare->volumes.size();
        stageBalls = bare->balls.size();
        auto count = [&](RunEvent::Kind kind)
        {
            return static_cast<std::size_t>(std::count_if(
                script.begin(), script.end(), [kind](const RunEvent& e) { return e.What == kind; }));
        };
        merges = count(RunEvent::Merged);
        wakes = count(RunEvent::Woken);
        resizes = count(RunEvent::PlayerResized);
        pushes = count(RunEvent::PlayerPushed) + count(RunEvent::PlayerKinematic);
        BareRun run{*bare, script};
        run.StepTo(UntimedSteps);
        state.ResumeTiming();
        BareTimedSteps(run);
        state.PauseTiming();
        events = bare->events;
        bare.reset();
        state.ResumeTiming();
    }
    state.counters["stage"] = h.stage;
    state.counters["balls"] = static_cast<double>(stageBalls);
    state.counters["objects"] = static_cast<double>(objectCount);
    state.counters["merges"] = static_cast<double>(merges);
    state.counters["wakes"] = static_cast<double>(wakes);
    state.counters["player_resizes"] = static_cast<double>(resizes);
    state.counters["player_pushes"] = static_cast<double>(pushes);
    state.counters["trigger_events"] = static_cast<double>(events);
    state.counters["engine_trigger_events"] = static_cast<double>(engineEvents);
    state.SetItemsProcessed(state.iterations() * (Steps - UntimedSteps));
}

// One shot of the solver's grid, start to finish (scene load, pull, roll
// until clear, fall or rest): the routine the solver runs 451 times per stage.
void BM_SolverShot(benchmark::State& state)
{
    Harness& h = Shared();
    const int stage = state.range(0) == 0 ? h.stage : static_cast<int>(state.range(0));
    h.store.SetProgress(stage, false);
    double simulated = 0;
    for (auto _ : state)
    {
        const int i = static_cast<int>(state.iterations() % 11);
        const auto outcome = Solver::PlayStage(Solver::PullTimeline(
            {270.f, 640.f}, Solver::PullFor(-25.f + 5.f * static_cast<float>(i), 420.f)));
        if (!outcome.Error.empty())
        {
            state.SkipWithError(outcome.Error.c_str());
            break;
        }
        simulated += outcome.SimulatedSeconds;
    }
    h.store.SetProgress(h.stage, false);
    state.counters["stage"] = stage;
    state.counters["shots/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["simulated s/s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

} // namespace

// Arg: stage balls (the stage's own 11, then more copies of its first ball).
void StageBallCounts(benchmark::internal::Benchmark* b)
{
    b->Arg(11)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}
BENCHMARK(BM_WholeStageComponents)->Apply(StageBallCounts);
BENCHMARK(BM_WholeStageBareBullet)->Apply(StageBallCounts);
BENCHMARK(BM_SolverShot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
