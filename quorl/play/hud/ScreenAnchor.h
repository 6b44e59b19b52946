#pragma once
// Keeps a UI rectangle on a world object's spot on the screen (the power
// gauge rides on the player ball). The rectangle's anchors are set to the
// canvas's bottom left; `offset` is in canvas units, `worldOffset` in metres.
#include <glm/glm.hpp>

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine
{
class Transform;
namespace UI
{
class Canvas;
class RectTransform;
} // namespace UI
} // namespace Engine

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
    // Found once, not in every frame: the canvas again when this object or
    // an ancestor gets a new parent.
    Engine::WeakRef<Engine::UI::RectTransform> rect;
    Engine::WeakRef<Engine::UI::Canvas> canvas;
    std::uint64_t canvasFoundAt = 0; // the transform's ParentVersion then
};

} // namespace Quorl::Game::UI
