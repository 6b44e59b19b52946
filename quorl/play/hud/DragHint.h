#pragma once
// The tutorial's hand: presses at `from`, drags to `to`, lets go and starts
// again, looping every `period` seconds (anchored positions, canvas units).
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Quorl::Game::UI
{

class DragHint : public Engine::Component
{
public:
    // The hand's position and scale `seconds` into the loop.
    glm::vec2 PositionAt(float seconds) const;
    float ScaleAt(float seconds) const;

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "DragHint"; }

protected:
    void OnEnable() override { elapsed = 0.f; }
    void Update() override;

private:
    glm::vec2 from{0.f};
    glm::vec2 to{0.f, -300.f};
    float period = 1.6f;
    float elapsed = 0.f;
};

} // namespace Quorl::Game::UI
