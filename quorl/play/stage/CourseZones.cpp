#include "quorl/play/stage/CourseZones.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace Quorl::Game::Stage
{
namespace
{
// The zone's forward axis flattened onto the ground, unit length (z when it points straight up).
glm::vec3 FlatForward(const Engine::Transform* t)
{
    glm::vec3 f = t->Forward();
    f.y = 0.f;
    const float length = glm::length(f);
    return length > 1e-6f ? f / length : glm::vec3(0.f, 0.f, 1.f);
}
} // namespace

void SurfacePatch::Act(Engine::Rigidbody& ball, float dt)
{
    const glm::vec3 v = ball.Velocity();
    const glm::vec2 flat(v.x, v.z);
    const float speed = glm::length(flat);
    if (speed <= 0.f)
        return;
    float factor = std::max(0.f, 1.f - damping * dt);
    // Ice keeps a resting ball at rest and never makes one faster than MaxSpeed.
    if (factor > 1.f)
        factor = speed < 0.05f ? 1.f : std::min(factor, std::max(1.f, maxSpeed / speed));
    ball.SetVelocity({v.x * factor, v.y, v.z * factor});
}

void SurfacePatch::Visit(Engine::FieldVisitor& v)
{
    v.Field("damping", damping);
    v.Field("maxSpeed", maxSpeed);
}

void Slope::Act(Engine::Rigidbody& ball, float)
{
    ball.AddForce(FlatForward(GetTransform()) * push, Engine::ForceMode::Acceleration);
}

void Slope::Visit(Engine::FieldVisitor& v)
{
    v.Field("push", push);
}

void OneWayGate::Act(Engine::Rigidbody& ball, float)
{
    const glm::vec3 through = FlatForward(GetTransform());
    const glm::vec3 v = ball.Velocity();
    const float along = glm::dot(v, through);
    if (along >= 0.f)
        return;
    ball.SetVelocity(v - (1.f + bounce) * along * through);
}

void OneWayGate::Visit(Engine::FieldVisitor& v)
{
    v.Field("bounce", bounce);
}

} // namespace Quorl::Game::Stage
