#include "quorl/play/player/PowerGauge.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "quorl/play/player/Vector2Extension.h"

namespace Quorl::Game::Player
{

void PowerGauge::SetShotData(const BallShotData& shotData)
{
    hasPull = shotData.Power() > 0.f;
    if (powerGaugeImage)
        powerGaugeImage->SetFillAmount(shotData.Power());
    if (gaugeTransform)
        gaugeTransform->SetLocalEulerAngles(
            {0.f, 0.f, Vector2Extension::DirectionToAngle(shotData.Direction()) - 90.f});
}

void PowerGauge::SetActive(bool isActive)
{
    // With no pull there is no direction to point in: an empty arrow stays hidden.
    GetGameObject()->SetActive(isActive && hasPull);
}

void PowerGauge::Visit(Engine::FieldVisitor& v)
{
    v.Field("powerGaugeImage", powerGaugeImage);
    v.Field("gaugeTransform", gaugeTransform);
}

} // namespace Quorl::Game::Player
