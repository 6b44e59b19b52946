// A stage-like scene (ground, 4 walls, 30 balls, 1 trigger) stepped through
// the engine's components and, beside it, with bare Bullet calls; and a
// 250-step (5 s) roll of a stage, reported as a multiple of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Simulation.h"

namespace
{

// Steps one scene through the engine and through bare Bullet, with walls, ball positions and kicks
// taken from the same table and functions, so the two times can be compared. A third benchmark
// reuses the walls and the ball grid for a single shot. In all three, each iteration builds a
// fresh world and destroys it with the timer paused, so no state passes to the next. At 0.02 s a
// step, SceneSteps covers 200 simulated seconds.
constexpr int SceneSteps = 10'000;
constexpr int BallCount = 30;

struct Box
{
    glm::vec3 Center, Size;
};
// The ground's top lies at y = -0.5 + 1/2 = 0, and the inner wall faces at 6.25 - 0.25 = 6, right
// on the ground's edge.
const Box Walls[] = {
    {{0.f, -0.5f, 0.f}, {12.f, 1.f, 12.f}}, // ground
    {{6.25f, 0.5f, 0.f}, {0.5f, 1.f, 12.f}}, {{-6.25f, 0.5f, 0.f}, {0.5f, 1.f, 12.f}},
    {{0.f, 0.5f, 6.25f}, {12.f, 1.f, 0.5f}}, {{0.f, 0.5f, -6.25f}, {12.f, 1.f, 0.5f}},
};

// Lays the balls out six to a row: ball 29 is in column 5 of row 4, at x = 4, z = 3.2. The spacing
// of 1.6 and 1.8 keeps balls of radius 0.5 apart at the start.
glm::vec3 BallStart(int i)
{
    return {-4.f + static_cast<float>(i % 6) * 1.6f, 0.5f, -4.f + static_cast<float>(i / 6) * 1.8f};
}
// Gives x from -2 to 2 and z from -3 to 3 without a random generator, so both scenes get the same
// kicks. Ball 4 gets 28 % 5 - 2 = 1 and 12 % 7 - 3 = 2.
glm::vec3 BallKick(int i)
{
    return {static_cast<float>((i * 7) % 5) - 2.f, 0.f, static_cast<float>((i * 3) % 7) - 3.f};
}

void EngineScene()
{
    using namespace Engine;
    for (const Box& w : Walls)
    {
        GameObject* go = GameObject::Create("Wall");
        go->GetTransform()->SetPosition(w.Center);
        go->AddComponent<BoxCollider>()->SetSize(w.Size);
    }
    GameObject* hole = GameObject::Create("Hole");
    hole->GetTransform()->SetPosition({3.f, 0.f, 3.f});
    // The size stays at the component's default; the bare scene's counterpart is a box 1 unit
    // wide.
    auto* zone = hole->AddComponent<BoxCollider>();
    zone->SetIsTrigger(true);
    for (int i = 0; i < BallCount; ++i)
    {
        GameObject* go = GameObject::Create("Ball");
        go->GetTransform()->SetPosition(BallStart(i));
        auto* rb = go->AddComponent<Rigidbody>();
        go->AddComponent<SphereCollider>();
        rb->SetVelocity(BallKick(i));
    }
}

void BM_StageSceneEngine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // The runner comes before the objects it will step, and sits in a pointer so that its
        // destruction can be placed in the paused section below.
        auto runner = std::make_unique<Engine::Testing::FrameRunner>(Engine::Physics::World::FixedStep);
        EngineScene();
        state.ResumeTiming();
        runner->Step(SceneSteps);
        benchmark::DoNotOptimize(Engine::Physics::StepCount());
        state.PauseTiming();
        runner.reset();
        state.ResumeTiming();
    }
}

// The same scene as a hand-written Bullet program would do it.
struct BareScene
{
    // The world keeps raw pointers to the configuration, dispatcher, broadphase and solver, so
    // they must be declared before it and outlive it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btPairCachingGhostObject ghost;
    // Kept between steps so the array's storage is reused.
    btManifoldArray manifolds;

    BareScene()
    {
        // Without this callback Bullet never fills the ghost's own pair cache, and Step() would
        // find nothing to count.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setLatencyMotionStateInterpolation(false);
        // The same Bullet settings the engine uses, so only its own layer differs.
        world.setForceUpdateAllAabbs(false);
        for (const Box& w : Walls)
        {
            // Bullet takes half extents: the 12 x 1 x 12 ground becomes 6, 0.5, 6.
            auto& shape = shapes.emplace_back(
                std::make_unique<btBoxShape>(btVector3(w.Size.x / 2, w.Size.y / 2, w.Size.z / 2)));
            auto& o = objects.emplace_back(std::make_unique<btCollisionObject>());
            o->setCollisionShape(shape.get());
            o->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(w.Center.x, w.Center.y, w.Center.z)));
            o->setFriction(0.7746f); // Bullet multiplies: 0.7746² = the engine's 0.6 average
            o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            // With forced AABB updates off, Bullet refreshes only active objects, so sleeping
            // walls are passed over in each step.
            o->forceActivationState(ISLAND_SLEEPING);
            // Walls pair with everything except other static objects.
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        auto& ghostShape = shapes.emplace_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
        ghost.setCollisionShape(ghostShape.get());
        // The ghost reports overlaps but pushes nothing.
        ghost.setCollisionFlags(ghost.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet skips a pair when both objects are inactive; an always active ghost keeps
        // sleeping balls inside it counted.
        ghost.forceActivationState(DISABLE_DEACTIVATION);
        ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(3, 0, 3)));
        // Balls added by addRigidBody() fall into DefaultFilter and walls are in StaticFilter, so
        // the ghost pairs with balls only.
        world.addCollisionObject(&ghost, btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::DefaultFilter);
        // All balls share this one shape. The reference stays valid because nothing is added to
        // shapes after it.
        auto& ball = shapes.emplace_back(std::make_unique<btSphereShape>(0.5f));
        btVector3 inertia;
        // For mass 1 and radius 0.5 this gives 0.4 * 1 * 0.25 = 0.1 on each axis.
        ball->calculateLocalInertia(1, inertia);
        for (int i = 0; i < BallCount; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, ball.get(), inertia);
            const glm::vec3 p = BallStart(i);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            info.m_friction = 0.7746f;
            // Bullet scales the spin by (1 - 0.04878)^0.02, about 0.999, in each step, which
            // matches 1 - 0.05 * 0.02.
            info.m_angularDamping = 0.04878f; // the engine's 0.05 angular drag at 1/50 s
            auto body = std::make_unique<btRigidBody>(info);
            body->setSleepingThresholds(0.1f, 0.15f);
            const glm::vec3 v = BallKick(i);
            body->setLinearVelocity(btVector3(v.x, v.y, v.z));
            world.addRigidBody(body.get());
            objects.push_back(std::move(body));
        }
    }

    // The objects, their shapes and the ghost are declared after the world and so die before it;
    // they must be taken out while they still exist.
    ~BareScene()
    {
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
        world.removeCollisionObject(&ghost);
    }

    int Step()
    {
        // With 0 as the substep limit Bullet advances by exactly the given time, with no
        // accumulator or interpolation.
        world.stepSimulation(0.02f, 0, 0.02f);
        // The ghost's cache holds its own copies of the pairs, which the world's step does not
        // give collision algorithms, so they are dispatched separately.
        dispatcher.dispatchAllCollisionPairs(ghost.getOverlappingPairCache(), world.getDispatchInfo(),
                                             &dispatcher);
        int touching = 0;
        auto& pairs = ghost.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
        {
            if (!pairs[i].m_algorithm)
                continue;
            // getAllContactManifolds() appends, so the last pair's entries must go first.
            manifolds.resize(0);
            pairs[i].m_algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m)
                touching += manifolds[m]->getNumContacts() > 0;
        }
        return touching;
    }
};

void BM_StageSceneBareBullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<BareScene>();
        state.ResumeTiming();
        int touching = 0;
        for (int s = 0; s < SceneSteps; ++s)
            touching += scene->Step();
        benchmark::DoNotOptimize(touching);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

// A stage: green with walls, 20 sleeping stage balls, one shot rolling 5 s.
void BM_StageRoll250Steps(benchmark::State& state)
{
    using namespace Engine;
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto runner = std::make_unique<Testing::FrameRunner>(Physics::World::FixedStep);
        for (const Box& w : Walls)
        {
            GameObject* go = GameObject::Create("Wall");
            go->GetTransform()->SetPosition(w.Center);
            go->AddComponent<BoxCollider>()->SetSize(w.Size);
        }
        for (int i = 0; i < 20; ++i)
        {
            GameObject* go = GameObject::Create("StageBall");
            go->GetTransform()->SetPosition(BallStart(i) + glm::vec3(0.f, 0.f, 2.f));
            // Kinematic bodies with trigger colliders: they sense the shot without being pushed by
            // it.
            go->AddComponent<Rigidbody>()->SetIsKinematic(true);
            auto* sense = go->AddComponent<SphereCollider>();
            sense->SetIsTrigger(true);
            sense->SetRadius(0.55f);
        }
        GameObject* player = GameObject::Create("Player");
        player->GetTransform()->SetPosition({0.f, 0.5f, -5.f});
        player->AddComponent<SphereCollider>();
        auto* rb = player->AddComponent<Rigidbody>();
        // The first step is untimed, so the work of bringing in the new objects stays out of the
        // 250 measured ones.
        runner->Step();
        rb->AddForce({0.5f, 0.f, 8.f}, ForceMode::Impulse);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        runner->Step(250);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        runner.reset();
        state.ResumeTiming();
    }
    // Each iteration simulates 250 * 0.02 = 5 s, so 20 iterations in 0.1 s of measured time would
    // give 1,000.
    state.counters["real_time_multiple"] = 5.0 * static_cast<double>(state.iterations()) / seconds;
}

} // namespace

// The fixed count stops the library from repeating these long iterations, and their untimed
// set-up, to reach its minimum time.
BENCHMARK(BM_StageSceneEngine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StageSceneBareBullet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StageRoll250Steps)->Unit(benchmark::kMillisecond)->Iterations(20);
