/*
 * Runs one scripted scene on Bullet's own world and broadphase and again on StepWorld with
 * StepBroadphase, and demands identical bytes after each step. Scene builds the same objects in
 * the same order for either pair of types. Step moves kinematic bodies, steps the world, then
 * brings the ghosts along, and State packs the outcome into a byte vector. Both scenes must get
 * the same step numbers, because the script depends on nothing else.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/native/StepBroadphase.h"
#include "engine/physics/native/StepWorld.h"

namespace Engine::Physics
{
namespace
{

// One scene in a world of the given kind, driven by the same calls: a ground,
// balls that fall and roll, kinematic bodies that rest and now and then jump
// or sweep, and trigger volumes, some moved with a kinematic body.
template <typename DynamicsWorld, typename Broadphase> struct Scene
{
    // Declaration order counts: world takes the addresses of dispatcher, broadphase, solver and
    // config, so they must be built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    Broadphase broadphase;
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape ground{btVector3(10, 0.5f, 10)};
    btSphereShape ball{0.5f};
    btSphereShape sense{0.8f};
    // Owns the objects in the order added: floor at 0, balls at 1 to 6, kinematic bodies at 7 to
    // 10, ghosts at 11 to 14. The two vectors below only point to them.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> kinematic;
    std::vector<btPairCachingGhostObject*> ghosts;

    Scene()
    {
        // A ghost's own pair cache is filled only through this callback, so it is in place before
        // the first object is added.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setForceUpdateAllAabbs(false);
        auto floor = std::make_unique<btCollisionObject>();
        floor->setCollisionShape(&ground);
        floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(floor.get(), 2, 1 | 16);
        objects.push_back(std::move(floor));
        for (int i = 0; i < 6; ++i)
        {
            btVector3 inertia;
            ball.calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &ball, inertia);
            // Ball 0 starts at rest, just touching the ground's top at y = 0; ball 5 starts at
            // (3.5, 2, 0) with a z velocity of 2.5, so it falls and rolls.
            info.m_startWorldTransform.setOrigin(btVector3(-4.f + 1.5f * i, 0.5f + 0.3f * i, 0));
            auto body = std::make_unique<btRigidBody>(info);
            body->setLinearVelocity(btVector3(0, 0, 0.5f * i));
            world.addRigidBody(body.get(), 1, 1 | 2 | 4 | 16 | 64);
            objects.push_back(std::move(body));
        }
        for (int i = 0; i < 4; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &ball);
            info.m_startWorldTransform.setOrigin(btVector3(-3.f + 2.f * i, 0.5f, 3));
            auto body = std::make_unique<btRigidBody>(info);
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Bullet's default filter pairs two objects only if each one's group is in the other's
            // mask. Bodies 0 and 2 have neither and pair with nothing; bodies 1 and 3 meet balls
            // and ghosts.
            world.addRigidBody(body.get(), i % 2 ? 4 : 0, i % 2 ? 1 | 16 | 64 : 0);
            // Mass 0 also sets the static flag, so addRigidBody puts the body to sleep. Waking it
            // must come afterwards, and must be forced because a plain activate skips kinematic
            // bodies.
            body->activate(true);
            kinematic.push_back(body.get());
            objects.push_back(std::move(body));
        }
        for (int i = 0; i < 4; ++i)
        {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setCollisionShape(&sense);
            ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            ghost->forceActivationState(DISABLE_DEACTIVATION);
            ghost->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(-3.f + 2.f * i, 0.5f, 3)));
            world.addCollisionObject(ghost.get(), 16, 1 | 2 | 4 | 16 | 64);
            ghosts.push_back(ghost.get());
            objects.push_back(std::move(ghost));
        }
    }

    ~Scene()
    {
        // objects is destroyed before world, which still holds raw pointers to its elements, so
        // each one is taken out first.
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }

    void Step(int step)
    {
        if (step % 40 == 10) // a jump: both poses set
        {
            btTransform to(btQuaternion(btVector3(0, 1, 0), 0.1f * step),
                           btVector3(0.5f, 0.5f, 3.f + step * 0.01f));
            kinematic[1]->setWorldTransform(to);
            kinematic[1]->setInterpolationWorldTransform(to);
            world.updateSingleAabb(kinematic[1]);
        }
        // The interpolation pose stays behind, so Bullet derives a velocity from the difference:
        // at step 25, z goes from 3 to 2.75 in 0.02 s, about -12.5. The jump above sets both poses
        // and gives none.
        if (step % 50 == 25) // a sweep: moved within the step
            kinematic[2]->getWorldTransform().setOrigin(btVector3(1.f, 0.5f, 3.f - step * 0.01f));
        // With no substeps allowed, Bullet advances exactly once by the given time.
        world.stepSimulation(btScalar(0.02), 0, btScalar(0.02));
        // Triggers follow their kinematic body; two of them only when it moved.
        for (int i = 0; i < 4; ++i)
            if (i < 2 || step % 40 == 10 || step % 50 == 25)
            {
                ghosts[static_cast<std::size_t>(i)]->setWorldTransform(
                    kinematic[static_cast<std::size_t>(i)]->getWorldTransform());
                // Refreshes the bounds now, so that State sees the ghost's new box after this step
                // and not after the next.
                world.updateSingleAabb(ghosts[static_cast<std::size_t>(i)]);
            }
    }

    // Every bit that the step computes for every object, and the broadphase's pairs.
    std::vector<unsigned char> State()
    {
        std::vector<unsigned char> bits;
        auto add = [&](const void* p, std::size_t n)
        {
            const auto* b = static_cast<const unsigned char*>(p);
            bits.insert(bits.end(), b, b + n);
        };
        for (const auto& o : objects)
        {
            add(&o->getWorldTransform(), sizeof(btTransform));
            add(&o->getInterpolationWorldTransform(), sizeof(btTransform));
            const int state = o->getActivationState();
            add(&state, sizeof state);
            if (const btRigidBody* body = btRigidBody::upcast(o.get()))
            {
                add(&body->getLinearVelocity(), sizeof(btVector3));
                add(&body->getAngularVelocity(), sizeof(btVector3));
            }
            add(&o->getBroadphaseHandle()->m_aabbMin, sizeof(btVector3));
            add(&o->getBroadphaseHandle()->m_aabbMax, sizeof(btVector3));
        }
        for (btPairCachingGhostObject* ghost : ghosts)
        {
            const int pairs = ghost->getOverlappingPairCache()->getNumOverlappingPairs();
            add(&pairs, sizeof pairs);
        }
        const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
        {
            // Proxy addresses differ between the two scenes, so uids stand for them. The order of
            // the pairs is compared too.
            const int ids[2] = {pairs[i].m_pProxy0->getUid(), pairs[i].m_pProxy1->getUid()};
            add(ids, sizeof ids);
        }
        add(&broadphase.m_updates_call, sizeof broadphase.m_updates_call);
        add(&broadphase.m_sets[1].m_leaves, sizeof broadphase.m_sets[1].m_leaves);
        return bits;
    }
};

} // namespace

// The engine's world and broadphase skip work for objects that did not move;
// every result must be what Bullet's own give, step for step, bit for bit.
TEST(StepWorldTest, GivesBulletsOwnResultsBitForBit)
{
    Scene<btDiscreteDynamicsWorld, btDbvtBroadphase> plain;
    Scene<StepWorld, StepBroadphase> stepped;
    ASSERT_EQ(plain.State(), stepped.State());
    // Holds the step number plus one, so that 0 can mean no difference even though steps count
    // from 0.
    int differing = 0;
    for (int step = 0; step < 300 && differing == 0; ++step)
    {
        plain.Step(step);
        stepped.Step(step);
        if (plain.State() != stepped.State())
            differing = step + 1;
    }
    EXPECT_EQ(differing, 0) << "first differing step " << differing - 1;
    // The run was not trivially still: balls rolled and fell asleep, a kinematic body moved.
    EXPECT_NE(plain.objects[3]->getWorldTransform().getOrigin().z(), 0.f);
    EXPECT_GT(plain.broadphase.m_sets[1].m_leaves, 0);
}

} // namespace Engine::Physics
