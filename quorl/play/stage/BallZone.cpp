/*
 * Tracks which dynamic bodies are in the trigger and lets the subclass act on them. Enter and exit
 * messages keep a count of solid colliders per body, and FixedUpdate drops destroyed bodies, then
 * calls Act for the rest.
 */
#include "quorl/play/stage/BallZone.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Quorl::Game::Stage
{

Engine::Rigidbody* BallZone::MovingBody(const Engine::Collider& collider)
{
    if (collider.IsTrigger())
        return nullptr;
    Engine::Rigidbody* body = collider.AttachedRigidbody();
    return body && !body->IsKinematic() ? body : nullptr;
}

int BallZone::BallsInside() const
{
    return static_cast<int>(std::count_if(inside.begin(), inside.end(),
                                          [](const auto& entry) { return entry.first.Get() != nullptr; }));
}

void BallZone::OnTriggerEnter(Engine::Collider& other)
{
    Engine::Rigidbody* body = MovingBody(other);
    if (!body)
        return;
    for (auto& [ref, count] : inside)
        if (ref.Get() == body)
        {
            ++count;
            return;
        }
    inside.emplace_back(body, 1);
}

void BallZone::OnTriggerExit(Engine::Collider& other)
{
    // MovingBody is not used here: a body that turned kinematic while inside must still be counted
    // out.
    Engine::Rigidbody* body = other.IsTrigger() ? nullptr : other.AttachedRigidbody();
    if (!body)
        return;
    for (auto it = inside.begin(); it != inside.end(); ++it)
        if (it->first.Get() == body)
        {
            // With two colliders inside, the first exit takes the count from 2 to 1 and the body
            // stays; the second erases it. The return must follow, as erasing invalidates the
            // iterator.
            if (--it->second <= 0)
                inside.erase(it);
            return;
        }
}

void BallZone::FixedUpdate()
{
    inside.erase(std::remove_if(inside.begin(), inside.end(),
                                [](const auto& entry) { return entry.first.Get() == nullptr; }),
                 inside.end());
    const float dt = Engine::Time::FixedDeltaTime();
    // A copy: Act may wake or move bodies, whose trigger messages edit the list.
    const auto now = inside;
    // Checked again for each entry, since an earlier Act in this loop may have destroyed a body or
    // made it kinematic.
    for (const auto& [ref, count] : now)
        if (Engine::Rigidbody* body = ref.Get(); body && !body->IsKinematic())
            Act(*body, dt);
}

} // namespace Quorl::Game::Stage
