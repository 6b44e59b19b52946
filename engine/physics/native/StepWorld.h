#pragma once
// Bullet's dynamics world with the per-step work for bodies that did not
// move skipped wherever doing it would leave every bit as it is.
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace Engine::Physics
{

class StepWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    // A kinematic body's velocities come from its last and current pose. A
    // body whose two poses are the ones its velocities were last computed
    // from, and whose velocities still hold that result, is left alone.
    void saveKinematicState(btScalar timeStep) override;

public:
    // An object's box comes from its shape and pose (the engine never changes
    // a shape once it is in the world: a new shape comes with a new object or
    // a new entry): one that kept both since its box was last computed hands
    // the broadphase the box it handed it then.
    void updateAabbs() override;

private:
    // Bytes, compared and copied as they are.
    struct KinematicMemo
    {
        alignas(16) unsigned char Pose[sizeof(btTransform)] = {};        // both poses, when last computed
        alignas(16) unsigned char Velocities[4][sizeof(btVector3)] = {}; // what that gave
        btScalar Step = 0;
        bool Valid = false;
    };
    std::vector<KinematicMemo> kinematic; // by the body's place in the world's object list

    struct BoxMemo
    {
        const btCollisionObject* Object = nullptr;
        const btCollisionShape* Shape = nullptr;
        int Revision = -1; // the object's count of shape and pose settings
        btScalar Threshold = 0;
        alignas(16) unsigned char Pose[sizeof(btTransform)] = {};
        btVector3 Min, Max;
    };
    std::vector<BoxMemo> boxes; // by place in the world's object list
};

} // namespace Engine::Physics
