#include "quorl/play/player/PlayerInput.h"

#include <stdexcept>

#include "engine/core/FieldVisitor.h"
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

Input::InputSettings* PlayerInput::Settings() const
{
    Input::InputSettings* settings = inputSettings.Get();
    if (!settings)
        throw std::runtime_error("PlayerInput: no InputSettings '" + inputSettings.Name + "'");
    return settings;
}

glm::vec2 PlayerInput::PulledDirection() const
{
    const Input::InputSettings* s = Settings();
    return ShotMath::PulledDirection(Input::InputManager::Acquire()->TouchStartPositionDiff(),
                                     s->MaxDirectionDistance(), s->MaxAmountDistance());
}

float PlayerInput::PulledAmount() const
{
    return ShotMath::PulledAmount(Input::InputManager::Acquire()->TouchStartPositionDiff(),
                                  Settings()->MaxAmountDistance());
}

void PlayerInput::Visit(Engine::FieldVisitor& v)
{
    ContentField(v, "inputSettings", inputSettings);
    v.Field("moveDir", moveDir);
}

} // namespace Quorl::Game::Player
