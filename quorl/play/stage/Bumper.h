#pragma once
// A round bumper: a ball that touches it is thrown back off it, away from
// its centre, at least at `kick` m/s (faster balls keep their speed). The
// solid post below gives the contact; this trigger ring, a little wider,
// gives the kick in the physics step the ball arrives.
//
// Layout: the component beside its trigger collider, centred on the post.
#include "engine/core/Component.h"

namespace Quorl::Game::Stage
{

class Bumper : public Engine::Component
{
public:
    float Kick() const { return kick; }
    void SetKick(float value) { kick = value; }
    // Balls thrown off so far.
    int Hits() const { return hits; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "Bumper"; }

protected:
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    float kick = 3.f;
    int hits = 0;
};

} // namespace Quorl::Game::Stage
