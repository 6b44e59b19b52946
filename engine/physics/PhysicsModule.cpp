#include "engine/physics/PhysicsModule.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"

namespace Engine::Physics
{

void RegisterComponentTypes()
{
    ComponentRegistry::Register<Rigidbody>("Rigidbody");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
}

} // namespace Engine::Physics
