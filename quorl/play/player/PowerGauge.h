#pragma once
// The power gauge while aiming: its fill shows the power, the gauge turns to
// the aim (pointing up at rotation 0). It shows only once the finger has
// pulled: at zero pull the aim has no direction.
#include "engine/core/Component.h"
#include "quorl/play/player/BallShotData.h"

namespace Engine
{
class Transform;
namespace UI
{
class Image;
}
} // namespace Engine

namespace Quorl::Game::Player
{

class PowerGauge : public Engine::Component
{
public:
    void SetShotData(const BallShotData& shotData);
    void SetActive(bool isActive);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "PowerGauge"; }

private:
    Engine::UI::Image* powerGaugeImage = nullptr;
    Engine::Transform* gaugeTransform = nullptr;
    bool hasPull = false;
};

} // namespace Quorl::Game::Player
