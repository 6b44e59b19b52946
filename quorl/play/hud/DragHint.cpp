/*
 * Turns elapsed time into a looping phase from 0 to 1, from which position and scale are computed
 * separately and applied each Update.
 */
#include "quorl/play/hud/DragHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace Quorl::Game::UI
{
namespace
{
// The loop's phases as fractions of the period: press, drag, hold, lift.
constexpr float PressEnd = 0.15f, DragEnd = 0.65f, HoldEnd = 0.8f;

float Phase(float seconds, float period)
{
    // A period of zero or less gives phase 0, so the hand rests at its start at full size instead
    // of dividing by zero.
    return period > 0.f ? std::fmod(std::max(seconds, 0.f), period) / period : 0.f;
}
} // namespace

glm::vec2 DragHint::PositionAt(float seconds) const
{
    const float t = Phase(seconds, period);
    if (t < PressEnd)
        return from;
    if (t < DragEnd)
    {
        const float u = (t - PressEnd) / (DragEnd - PressEnd);
        // Smoothstep eases both ends of the drag: a quarter of the way through (u = 0.25) the hand
        // has covered about 0.16 of the path.
        return glm::mix(from, to, u * u * (3.f - 2.f * u));
    }
    return to;
}

float DragHint::ScaleAt(float seconds) const
{
    const float t = Phase(seconds, period);
    if (t < PressEnd)
        return 1.f - 0.15f * t / PressEnd; // pressing down
    if (t < HoldEnd)
        return 0.85f;
    // The scale is back at 1 as the loop ends, so only the position jumps on restart.
    return 0.85f + 0.15f * (t - HoldEnd) / (1.f - HoldEnd); // lifting
}

void DragHint::Update()
{
    elapsed += Engine::Time::DeltaTime();
    if (auto* rect = GetGameObject()->GetComponent<Engine::UI::RectTransform>())
        rect->SetAnchoredPosition(PositionAt(elapsed));
    const float s = ScaleAt(elapsed);
    GetTransform()->SetLocalScale({s, s, 1.f});
}

void DragHint::Visit(Engine::FieldVisitor& v)
{
    v.Field("from", from);
    v.Field("to", to);
    v.Field("period", period);
}

} // namespace Quorl::Game::UI
