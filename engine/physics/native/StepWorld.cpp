#include "engine/physics/native/StepWorld.h"

#include <cstring>

namespace Engine::Physics
{
namespace
{

bool SameBits(const void* a, const void* b, std::size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// The velocities the update of a kinematic body writes, in the memo's order.
const btVector3* Velocity(const btRigidBody& body, int which)
{
    switch (which)
    {
    case 0:
        return &body.getLinearVelocity();
    case 1:
        return &body.getAngularVelocity();
    case 2:
        return &body.getInterpolationLinearVelocity();
    default:
        return &body.getInterpolationAngularVelocity();
    }
}

bool HoldsVelocities(const btRigidBody& body, const unsigned char (&memo)[4][sizeof(btVector3)])
{
    for (int i = 0; i < 4; ++i)
        if (!SameBits(Velocity(body, i), memo[i], sizeof(btVector3)))
            return false;
    return true;
}

} // namespace

// As the base class: every kinematic body that is not asleep, in the world's
// order. The update is a function of the two poses and the step alone, so a
// body whose inputs and outputs match the memo would be given the same bits.
void StepWorld::saveKinematicState(btScalar timeStep)
{
    kinematic.resize(static_cast<std::size_t>(m_collisionObjects.size()));
    for (int i = 0; i < m_collisionObjects.size(); ++i)
    {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject())
            continue;
        KinematicMemo& memo = kinematic[static_cast<std::size_t>(i)];
        const btTransform& pose = body->getWorldTransform();
        const bool steady =
            !body->getMotionState() && SameBits(&pose, &body->getInterpolationWorldTransform(), sizeof pose);
        if (steady && memo.Valid && SameBits(&memo.Step, &timeStep, sizeof timeStep) &&
            SameBits(memo.Pose, &pose, sizeof pose) && HoldsVelocities(*body, memo.Velocities))
            continue;
        body->saveKinematicState(timeStep);
        memo.Valid = steady;
        if (steady)
        {
            std::memcpy(memo.Pose, &pose, sizeof pose);
            memo.Step = timeStep;
            for (int v = 0; v < 4; ++v)
                std::memcpy(memo.Velocities[v], Velocity(*body, v), sizeof(btVector3));
        }
    }
}

void StepWorld::updateAabbs()
{
    boxes.resize(static_cast<std::size_t>(m_collisionObjects.size()));
    const bool continuous = getDispatchInfo().m_useContinuous;
    for (int i = 0; i < m_collisionObjects.size(); ++i)
    {
        btCollisionObject* object = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !object->isActive())
            continue;
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        // A moving body's box also covers where it was: Bullet's own way.
        if (!proxy || (continuous && object->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
                       !object->isStaticOrKinematicObject()))
        {
            updateSingleAabb(object);
            continue;
        }
        BoxMemo& memo = boxes[static_cast<std::size_t>(i)];
        const btTransform& pose = object->getWorldTransform();
        if (memo.Object == object && memo.Shape == object->getCollisionShape() &&
            memo.Revision == object->getUpdateRevisionInternal() &&
            SameBits(&memo.Threshold, &gContactBreakingThreshold, sizeof memo.Threshold) &&
            SameBits(memo.Pose, &pose, sizeof pose) &&
            (object->isStaticObject() || (memo.Max - memo.Min).length2() < btScalar(1e12)))
        {
            m_broadphasePairCache->setAabb(proxy, memo.Min, memo.Max, m_dispatcher1);
            continue;
        }
        updateSingleAabb(object);
        // What was handed over, as the broadphase keeps it (nothing when the
        // box was refused and the object taken out of the simulation).
        memo.Object = object->getActivationState() == DISABLE_SIMULATION ? nullptr : object;
        memo.Shape = object->getCollisionShape();
        memo.Revision = object->getUpdateRevisionInternal();
        memo.Threshold = gContactBreakingThreshold;
        std::memcpy(memo.Pose, &pose, sizeof pose);
        memo.Min = proxy->m_aabbMin;
        memo.Max = proxy->m_aabbMax;
    }
}

} // namespace Engine::Physics
