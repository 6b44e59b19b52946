#pragma once
// A trigger volume that acts on the moving balls inside it once per fixed
// step (the player ball and knocked-loose stage balls: solid colliders on a
// dynamic body). What it does is the subclass's Act; the zone's own axes
// (its transform's forward) give any direction it needs, so a mirrored
// stage mirrors its zones too.
//
// Layout: the component beside its trigger collider.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine
{
class Collider;
class Rigidbody;
} // namespace Engine

namespace Quorl::Game::Stage
{

class BallZone : public Engine::Component
{
public:
    // Balls inside now (destroyed ones dropped).
    int BallsInside() const;

protected:
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
    void FixedUpdate() override;

    // Once per fixed step for each ball inside; `dt` is the fixed step.
    virtual void Act(Engine::Rigidbody& ball, float dt) = 0;

private:
    static Engine::Rigidbody* MovingBody(const Engine::Collider& collider);

    // A body with two solid colliders inside counts twice and stays until both leave.
    std::vector<std::pair<Engine::WeakRef<Engine::Rigidbody>, int>> inside;
};

} // namespace Quorl::Game::Stage
