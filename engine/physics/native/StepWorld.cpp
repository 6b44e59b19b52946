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

} // namespace Engine::Physics
