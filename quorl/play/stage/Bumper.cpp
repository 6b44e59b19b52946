/*
 * Replaces the horizontal velocity of a dynamic body entering the trigger with one pointing away
 * from the centre, leaving vertical speed alone.
 */
#include "quorl/play/stage/Bumper.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Quorl::Game::Stage
{

void Bumper::OnTriggerEnter(Engine::Collider& other)
{
    if (other.IsTrigger())
        return;
    Engine::Rigidbody* body = other.AttachedRigidbody();
    if (!body || body->IsKinematic())
        return;
    glm::vec3 away = body->Position() - GetTransform()->Position();
    away.y = 0.f;
    const glm::vec3 v = body->Velocity();
    // A body right over the centre gives no direction, so its own motion is reversed; without
    // horizontal motion either, it is left alone and not counted.
    if (glm::length(away) < 1e-5f)
        away = glm::vec3(-v.x, 0.f, -v.z);
    if (glm::length(away) < 1e-5f)
        return;
    away = glm::normalize(away);
    // With kick 3, a ball arriving at 2 leaves at 3, and one at 5 keeps 5.
    const float speed = std::max(kick, glm::length(glm::vec2(v.x, v.z)));
    body->SetVelocity({away.x * speed, v.y, away.z * speed});
    ++hits;
}

void Bumper::Visit(Engine::FieldVisitor& v)
{
    v.Field("kick", kick);
}

} // namespace Quorl::Game::Stage
