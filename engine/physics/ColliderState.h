#pragma once
// Internal to engine/physics: what the simulation keeps for a live collider.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/native/Trigger.h"

class btCollisionShape;

namespace Engine
{
class Rigidbody;
}

namespace Engine::Physics
{

struct ColliderState
{
    std::uint64_t Serial = 0;
    std::unique_ptr<StaticCollider> Static;
    std::unique_ptr<Trigger> Volume;
    std::shared_ptr<btCollisionShape> Part; // solid shape inside its body
    Rigidbody* BuiltFor = nullptr;
    bool NeedsBuild = true;
    bool Refused = false;
    std::uint64_t SeenVersion = 0;
    std::uint64_t SeenParentVersion = 0; // when the attached body was last looked up
    glm::vec3 SeenScale{1.f};
    glm::vec3 LocalPosition{0.f};
    glm::quat LocalRotation{1.f, 0.f, 0.f, 0.f};
};

} // namespace Engine::Physics
