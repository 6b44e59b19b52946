/*
 * Adds a time-dependent height to the element's resting position on each update.
 */
#include "quorl/scene/BounceLoop.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace Quorl::Common::SceneManage
{

float BounceLoop::HeightAt(float seconds) const
{
    // A period of zero or less means no motion and avoids dividing by zero.
    if (period <= 0.f)
        return 0.f;
    // A falling ball's arc: a parabola between two touches of the floor.
    const float t = std::fmod(seconds / period + phase, 1.f);
    // fmod keeps the sign of its input, so a negative phase is shifted back into the loop.
    const float u = t < 0.f ? t + 1.f : t;
    // The factor 4 makes the peak equal height: with height 40 and period 0.6, 0.15 s gives 30 and
    // 0.3 s gives 40.
    return height * 4.f * u * (1.f - u);
}

void BounceLoop::Start()
{
    // Later updates measure from this y, so they overwrite other changes to y but keep x.
    if (auto* rect = GetGameObject()->GetComponent<Engine::UI::RectTransform>())
        restY = rect->AnchoredPosition().y;
}

void BounceLoop::Update()
{
    elapsed += Engine::Time::UnscaledDeltaTime();
    if (auto* rect = GetGameObject()->GetComponent<Engine::UI::RectTransform>())
        rect->SetAnchoredPosition({rect->AnchoredPosition().x, restY + HeightAt(elapsed)});
}

void BounceLoop::Visit(Engine::FieldVisitor& v)
{
    v.Field("height", height);
    v.Field("period", period);
    v.Field("phase", phase);
}

} // namespace Quorl::Common::SceneManage
