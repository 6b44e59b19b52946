#pragma once
// Bullet's dynamic-tree broadphase, with the common update of an object whose
// box stays inside its tree leaf (every object at rest, in every step) done
// without the detour the general update takes; the trees, stage lists and
// counters end up exactly as the general update leaves them.
#include <btBulletCollisionCommon.h>

namespace Engine::Physics
{

class StepBroadphase final : public btDbvtBroadphase
{
public:
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
};

} // namespace Engine::Physics
