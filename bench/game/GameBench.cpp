// The busiest stage stepped headless for 250 physics steps through the real
// components (scene, stage, touch tracker, controller, hole, stage balls),
// beside bare Bullet stepping the same bodies and shapes; and the solver's
// per-shot routine, reported as shots per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/input/Input.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Simulation.h"
#include "tools/solver/HeadlessStage.h"
#include "tools/solver/Solver.h"

namespace
{

namespace Solver = Quorl::Tools::Solver;

// Times a whole stage in two worlds over the same number of steps, and then complete solver shots.
// A shared harness picks the stage once and writes it to a temporary save store, which is how the
// loading code learns what to load. The first benchmark steps the engine's own frames; the second
// loads the same stage, copies its colliders into a plain Bullet world, drops the engine's world
// and steps the copy. The shot benchmark changes the stored stage for its run and has to restore
// it, since the other two depend on it.
constexpr int Steps = 250;
const std::filesystem::path Content = QUORL_CONTENT_DIR;
const glm::vec2 FullPull{0.f, 500.f};

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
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
    // Stages are numbered from 1 without gaps, and the first file that cannot be opened ends the
    // search. Numbers are padded to three digits: 7 gives Stage007 and 42 gives Stage042.
    for (int stage = 1; stage < 1000; ++stage)
    {
        std::ostringstream name;
        name << "Stage" << (stage < 10 ? "00" : stage < 100 ? "0" : "") << stage << ".prefab.json";
        std::ifstream in(Content / "Stages" / name.str());
        if (!in)
            break;
        std::stringstream text;
        text << in.rdbuf();
        // The closing quote limits the count to strings that end in Collider, so "BoxCollider"
        // counts and "ColliderSize" does not.
        const std::size_t colliders = Count(text.str(), "Collider\"");
        // The strict comparison keeps the lowest-numbered stage on a tie. With no stage file at
        // all the result stays 1.
        if (colliders > most)
            most = colliders, best = stage;
    }
    return best;
}

// Members are initialized before the constructor body runs, so the stage is already chosen when
// its progress is stored.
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

// Built on the first call, after the namespace-scope paths it reads have been initialized, and
// kept until exit so that the save store outlives the benchmarks.
Harness& Shared()
{
    static Harness harness;
    return harness;
}

void BM_BusiestStageComponents(benchmark::State& state)
{
    Harness& h = Shared();
    std::size_t bodies = 0, colliders = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each iteration loads the stage afresh, so every run starts from the same state. The
        // frame length equals the fixed step, which is what makes one frame advance the physics
        // once.
        auto runner = std::make_unique<Engine::Testing::FrameRunner>(Engine::Time::FixedDeltaTime());
        Engine::Input::Reset();
        Engine::Input::UseTimeline(Solver::PullTimeline({270.f, 640.f}, FullPull, 2));
        const Solver::LoadedStage loaded = Solver::LoadStoredStage(*runner);
        if (!loaded.Manager)
        {
            state.SkipWithError(loaded.Error.c_str());
            // SkipWithError does not leave a range-based benchmark loop by itself, so the break is
            // needed to keep a failed load from being stepped.
            break;
        }
        bodies = Engine::FindObjectsOfType<Engine::Rigidbody>().size();
        colliders = Engine::FindObjectsOfType<Engine::Collider>().size();
        // The count is compared as a difference, so steps made before this point do not matter.
        // Exactly 250 must follow, or the time per step would not compare with the bare Bullet
        // run.
        const std::int64_t before = Engine::Physics::StepCount();
        state.ResumeTiming();
        runner->Step(Steps); // one fixed step per frame
        state.PauseTiming();
        if (Engine::Physics::StepCount() - before != Steps)
            state.SkipWithError("the frames did not step the physics once each");
        Engine::Input::Reset();
        runner.reset();
        state.ResumeTiming();
    }
    state.counters["stage"] = h.stage;
    state.counters["bodies"] = static_cast<double>(bodies);
    state.counters["colliders"] = static_cast<double>(colliders);
    state.SetItemsProcessed(state.iterations() * Steps);
}

// The loaded stage's colliders as plain Bullet objects: the same shapes,
// places, masses, frictions and triggers, with the player ball given the
// full-power shot's speed.
struct BareStage
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    // The world keeps pointers to the four objects before it, so it must be declared after them:
    // members are destroyed in reverse order, and the world then goes first.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    // Declared after the shapes because the objects point to them without owning them; the objects
    // are therefore destroyed first.
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    // Turns a collider's size and world scale into Bullet's own measures, which differ by shape.
    // Mesh colliders are matched by mesh name, and whatever matches no case becomes a box of one
    // unit per axis times the scale.
    static std::unique_ptr<btCollisionShape> ShapeOf(const Engine::Collider& c, glm::vec3 scale)
    {
        // A mirrored object has a negative scale, which would otherwise give negative extents.
        scale = glm::abs(scale);
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 1)
        // gives 1.
        if (auto* s = dynamic_cast<const Engine::SphereCollider*>(&c))
            return std::make_unique<btSphereShape>(s->Radius() * std::max({scale.x, scale.y, scale.z}));
        if (auto* b = dynamic_cast<const Engine::BoxCollider*>(&c))
        {
            // Bullet takes half extents: size 2 at scale 3 gives 3.
            const glm::vec3 half = b->Size() * scale * 0.5f;
            return std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
        }
        // Bullet's capsule height is the distance between the cap centres, without the caps.
        // Height 2 with radius 0.5 leaves 1; a capsule shorter than its two caps is held at 0 and
        // becomes a sphere.
        if (auto* k = dynamic_cast<const Engine::CapsuleCollider*>(&c))
            return std::make_unique<btCapsuleShape>(k->Radius() * scale.x,
                                                    std::max(0.f, k->Height() - 2 * k->Radius()) * scale.y);
        if (auto* m = dynamic_cast<const Engine::MeshCollider*>(&c))
        {
            if (m->Mesh() == "Cone")
                return std::make_unique<btConeShape>(0.5f * scale.x, scale.y);
            // The arguments are half extents, so this cylinder is twice scale.y high, while the
            // cone above takes its full height.
            if (m->Mesh() == "Cylinder")
                return std::make_unique<btCylinderShape>(btVector3(0.5f * scale.x, scale.y, 0.5f * scale.z));
            if (m->Mesh() == "Sphere")
                return std::make_unique<btSphereShape>(0.5f * scale.x);
        }
        return std::make_unique<btBoxShape>(btVector3(0.5f * scale.x, 0.5f * scale.y, 0.5f * scale.z));
    }

    // Reads the engine's live colliders, so the stage must still be loaded here. Sizes, places and
    // material values are copied, and the result no longer needs the engine's world.
    BareStage()
    {
        // Pair-caching ghost objects learn of their overlaps through this callback; without it
        // their pair lists stay empty.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet then refreshes bounding boxes only for objects it counts as active, not for all
        // of them on each step.
        world.setForceUpdateAllAabbs(false);
        for (Engine::Collider* c : Engine::FindObjectsOfType<Engine::Collider>())
        {
            const Engine::Transform* t = c->GetTransform();
            // The centre is in local space, so it is scaled, then rotated, then moved. Centre (0,
            // 1, 0) at scale 2 on an unrotated object at height 3 ends up at height 5.
            const glm::vec3 p = t->Position() + t->Rotation() * (c->Center() * t->LossyScale());
            const glm::quat q = t->Rotation();
            const btTransform place(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
            auto& shape = shapes.emplace_back(ShapeOf(*c, t->LossyScale()));
            // Bullet multiplies the frictions of two touching objects, so storing roots yields
            // their geometric mean: 0.25 and 0.64 are stored as 0.5 and 0.8 and combine to 0.4.
            const float friction = std::sqrt(c->Material().DynamicFriction);
            Engine::Rigidbody* rb = c->GetGameObject()->GetComponent<Engine::Rigidbody>();
            // Triggers are tested first, so one that belongs to a rigidbody still becomes a ghost,
            // and it stays where it was placed.
            if (c->IsTrigger())
            {
                auto ghost = std::make_unique<btPairCachingGhostObject>();
                ghost->setCollisionShape(shape.get());
                ghost->setCollisionFlags(ghost->getCollisionFlags() |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
                ghost->setWorldTransform(place);
                // The mask admits only the default group, which holds the dynamic bodies, so
                // triggers form no pairs with static or kinematic objects or with each other.
                world.addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                                         btBroadphaseProxy::DefaultFilter);
                objects.push_back(std::move(ghost));
            }
            else if (rb != nullptr || c->AttachedRigidbody() != nullptr)
            {
                if (!rb)
                    rb = c->AttachedRigidbody();
                // Bullet treats mass 0 as immovable, which a kinematic body has to be; the inertia
                // then stays zero as well.
                const float mass = rb->IsKinematic() ? 0.f : rb->Mass();
                btVector3 inertia(0, 0, 0);
                if (mass > 0)
                    shape->calculateLocalInertia(mass, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
                info.m_startWorldTransform = place;
                info.m_friction = friction;
                info.m_linearDamping = std::min(1.f, rb->Drag() * Engine::Time::FixedDeltaTime());
                info.m_angularDamping = std::min(1.f, rb->AngularDrag() * Engine::Time::FixedDeltaTime());
                auto body = std::make_unique<btRigidBody>(info);
                if (rb->IsKinematic())
                    body->setCollisionFlags(body->getCollisionFlags() |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
                if (c->GetGameObject()->Tag() == "Player" ||
                    t->Root()->GetGameObject()->Name() == "PlayerBall")
                    body->setLinearVelocity(btVector3(0, 0, 12));
                world.addRigidBody(body.get());
                objects.push_back(std::move(body));
            }
            else
            {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(shape.get());
                o->setWorldTransform(place);
                o->setFriction(friction);
                o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
                // Static objects leave their own group out of the mask, so scenery never forms
                // pairs with scenery.
                world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                         btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
                objects.push_back(std::move(o));
            }
        }
    }

    // The world holds raw pointers, so the objects are taken out before the member vectors free
    // them. For a rigid body this call also does the rigid-body removal.
    ~BareStage()
    {
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }
};

void BM_BusiestStageBareBullet(benchmark::State& state)
{
    Harness& h = Shared();
    std::size_t objectCount = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto bare = [&]
        {
            // Mirror the loaded stage, then drop the engine's world.
            Engine::Testing::FrameRunner runner(Engine::Time::FixedDeltaTime());
            const Solver::LoadedStage loaded = Solver::LoadStoredStage(runner);
            return loaded.Manager ? std::make_unique<BareStage>() : nullptr;
        }();
        if (!bare)
        {
            state.SkipWithError("the stage does not load");
            break;
        }
        objectCount = bare->objects.size();
        state.ResumeTiming();
        // With 0 as the maximum of substeps, Bullet advances by exactly the time given, once per
        // call, without accumulating or interpolating. The loop therefore makes 250 real steps.
        for (int i = 0; i < Steps; ++i)
            bare->world.stepSimulation(Engine::Time::FixedDeltaTime(), 0);
        benchmark::DoNotOptimize(bare->world.getNumCollisionObjects());
        state.PauseTiming();
        bare.reset();
        state.ResumeTiming();
    }
    state.counters["stage"] = h.stage;
    state.counters["objects"] = static_cast<double>(objectCount);
    state.SetItemsProcessed(state.iterations() * Steps);
}

// One shot of the solver's grid, start to finish (scene load, pull, roll
// until clear, fall or rest): the routine the solver runs 451 times per stage.
void BM_SolverShot(benchmark::State& state)
{
    Harness& h = Shared();
    // Argument 0 stands for the busiest stage; other values are stage numbers.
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
    // Also reached after a failed shot, because the break only leaves the loop.
    h.store.SetProgress(h.stage, false);
    state.counters["stage"] = stage;
    state.counters["shots/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Simulated seconds per measured second: 30 simulated in 2 measured gives 15.
    state.counters["simulated s/s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

} // namespace

// The minimum applies to measured time only, so the paused stage loads make the real run longer.
BENCHMARK(BM_BusiestStageComponents)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BusiestStageBareBullet)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SolverShot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);
