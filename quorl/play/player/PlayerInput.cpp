/*
 * Passes the touch tracker's events and state on to the player code and converts pixel pulls into
 * shots. ShotFor is the single conversion, used for the live pull here and for the release pull by
 * the controller, so aim and shot follow the same scale and limits.
 */
#include "quorl/play/player/PlayerInput.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Screen.h"
#include "quorl/play/input/InputManager.h"
#include "quorl/play/player/ShotMath.h"

namespace Quorl::Game::Player
{

Engine::Rx::Observable<Engine::Rx::Unit> PlayerInput::OnTouchStartAsObservable() const
{
    return Input::InputManager::Acquire()->OnTouchStartAsObservable();
}

Engine::Rx::Observable<Engine::Rx::Unit> PlayerInput::OnTouchEndAsObservable() const
{
    return Input::InputManager::Acquire()->OnTouchEndAsObservable();
}

bool PlayerInput::IsTouching() const
{
    return Input::InputManager::Acquire()->IsTouching();
}

bool PlayerInput::TouchWasCanceled() const
{
    return Input::InputManager::Acquire()->TouchWasCanceled();
}

// Throws when the settings are missing, so callers can use the result without a null check.
Input::InputSettings* PlayerInput::Settings() const
{
    Input::InputSettings* settings = inputSettings.Get();
    if (!settings)
        throw std::runtime_error("PlayerInput: no InputSettings '" + inputSettings.Name + "'");
    return settings;
}

float PlayerInput::PixelsPerReferenceUnit()
{
    const float w = static_cast<float>(Engine::UI::Screen::Width());
    const float h = static_cast<float>(Engine::UI::Screen::Height());
    // A window without a size would otherwise give a zero scale, and ShotFor divides by it.
    if (!(w > 0.f) || !(h > 0.f))
        return 1.f;
    // The smaller ratio keeps the whole canvas inside the screen: 1500 × 2001 gives min(2, 1.5) =
    // 1.5.
    return std::min(w / ReferenceCanvas.x, h / ReferenceCanvas.y);
}

BallShotData PlayerInput::ShotFor(glm::vec2 pullPixels) const
{
    const Input::InputSettings* s = Settings();
    // The distance limits in the settings are therefore in reference units; at scale 1.5, a pull
    // of 150 pixels counts as 100.
    const glm::vec2 pull = pullPixels / PixelsPerReferenceUnit();
    BallShotData shot;
    shot.SetData(ShotMath::PulledDirection(pull, s->MaxDirectionDistance(), s->MaxAmountDistance()),
                 ShotMath::PulledAmount(pull, s->MaxAmountDistance()));
    return shot;
}

// Recomputed from the current pull on each call, like PulledAmount; nothing is cached.
glm::vec2 PlayerInput::PulledDirection() const
{
    return ShotFor(Input::InputManager::Acquire()->TouchStartPositionDiff()).Direction();
}

float PlayerInput::PulledAmount() const
{
    return ShotFor(Input::InputManager::Acquire()->TouchStartPositionDiff()).Power();
}

void PlayerInput::Visit(Engine::FieldVisitor& v)
{
    ContentField(v, "inputSettings", inputSettings);
    v.Field("moveDir", moveDir);
}

} // namespace Quorl::Game::Player
