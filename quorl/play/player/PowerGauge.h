#pragma once
// The power gauge while aiming: its fill shows the power, the gauge turns to
// the aim (pointing up at rotation 0). It shows only once the finger has
// pulled: at zero pull the aim has no direction.
#include <glm/glm.hpp>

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
    // `tooWeak`: the pull is under the shot threshold; the gauge shows greyed
    // with no arrow, so the player sees why a release would do nothing.
    void SetShotData(const BallShotData& shotData, bool tooWeak = false);
    bool IsTooWeak() const { return tooWeak; }
    void SetActive(bool isActive);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "PowerGauge"; }

private:
    Engine::UI::Image* powerGaugeImage = nullptr;
    // The arrow's outline, hidden while the pull is too weak (optional).
    Engine::UI::Image* arrowImage = nullptr;
    glm::vec4 fillColor{1.f};
    bool fillColorKept = false;
    Engine::Transform* gaugeTransform = nullptr;
    bool hasPull = false;
    bool tooWeak = false;
};

} // namespace Quorl::Game::Player
