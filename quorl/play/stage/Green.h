#pragma once
// Authoring of a green: sizes its four border strips and four rails around
// the 2 × 2 centre. Used when building stage templates; the sizes are saved
// in the templates.
#include "engine/core/Component.h"

namespace Engine
{
class Transform;
}

namespace Quorl::Game::Stage
{

class Green : public Engine::Component
{
public:
    static constexpr float baseSizeShort = 0.5f;
    static constexpr float baseSizeLong = 2.f;
    static constexpr float basePosition = 1.25f;

    // r, l, f, b: right, left, front and back extents in the green's local units.
    void SetSize(float r, float l, float f, float b);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "Green"; }

    Engine::Transform* front = nullptr;
    Engine::Transform* back = nullptr;
    Engine::Transform* right = nullptr;
    Engine::Transform* left = nullptr;
    Engine::Transform* handRailF = nullptr;
    Engine::Transform* handRailB = nullptr;
    Engine::Transform* handRailR = nullptr;
    Engine::Transform* handRailL = nullptr;
};

// Authoring of a dent: its depth below the surface.
class Dent : public Engine::Component
{
public:
    void SetDepth(float depth);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "Dent"; }

    Engine::Transform* dent = nullptr;
};

} // namespace Quorl::Game::Stage
