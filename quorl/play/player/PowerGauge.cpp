/*
 * Draws the current aim on the gauge. SetShotData stores whether there is a pull and sets colour,
 * fill and rotation; SetActive combines the caller's wish with that stored flag, so the shot data
 * has to be set first.
 */
#include "quorl/play/player/PowerGauge.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "quorl/play/player/Vector2Extension.h"

namespace Quorl::Game::Player
{

void PowerGauge::SetShotData(const BallShotData& shotData, bool weak)
{
    hasPull = shotData.Power() > 0.f;
    tooWeak = weak;
    if (powerGaugeImage)
    {
        // The image's own colour is taken once, before any tint; taken later, the grey could be
        // kept as the normal colour.
        if (!fillColorKept)
        {
            fillColor = powerGaugeImage->Color;
            fillColorKept = true;
        }
        constexpr glm::vec4 grey{0.55f, 0.57f, 0.6f, 0.9f};
        powerGaugeImage->Color = weak ? grey : fillColor;
        powerGaugeImage->SetFillAmount(shotData.Power());
    }
    if (arrowImage)
        arrowImage->GetGameObject()->SetActive(!weak);
    // Aiming along +y gives 90 - 90 = 0 degrees, along +x gives -90.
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
    v.Field("arrowImage", arrowImage);
}

} // namespace Quorl::Game::Player
