#pragma once
// Bobs a UI element up and down in a loop, as a ball bouncing on the floor
// (the loading view's balls). Runs on real time, so it moves while a scene
// loads; `phase` (0 to 1 of the period) staggers several of them.
#include "engine/core/Component.h"

namespace Quorl::Common::SceneManage
{

class BounceLoop : public Engine::Component
{
public:
    // Height above the resting position `seconds` into the loop (canvas units).
    float HeightAt(float seconds) const;

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "BounceLoop"; }

protected:
    void Start() override;
    void Update() override;

private:
    float height = 40.f;
    float period = 0.6f;
    float phase = 0.f;
    float elapsed = 0.f;
    float restY = 0.f;
};

} // namespace Quorl::Common::SceneManage
