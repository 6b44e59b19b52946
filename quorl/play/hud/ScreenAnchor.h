#pragma once
// Keeps a UI rectangle on a world object's spot on the screen (the power
// gauge rides on the player ball). The rectangle's anchors are set to the
// canvas's bottom left; `offset` is in canvas units, `worldOffset` in metres.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Engine
{
class Transform;
}

namespace Quorl::Game::UI
{

class ScreenAnchor : public Engine::Component
{
public:
    // Moves the rectangle now (also done every LateUpdate).
    void Follow();

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "ScreenAnchor"; }

protected:
    void LateUpdate() override { Follow(); }

private:
    Engine::Transform* target = nullptr;
    glm::vec2 offset{0.f};
    glm::vec3 worldOffset{0.f};
};

} // namespace Quorl::Game::UI
