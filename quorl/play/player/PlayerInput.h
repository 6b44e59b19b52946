#pragma once
// The aim read from the touch tracker: pulling down gives forward power,
// pulling sideways aims the opposite way.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/rx/Observable.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/input/InputSettings.h"

namespace Quorl::Game::Player
{

class PlayerInput : public Engine::Component
{
public:
    Engine::Rx::Observable<Engine::Rx::Unit> OnTouchStartAsObservable() const;
    Engine::Rx::Observable<Engine::Rx::Unit> OnTouchEndAsObservable() const;
    bool IsTouching() const;
    // The touch was taken away (a developer overlay's gesture), not lifted.
    bool TouchWasCanceled() const;

    glm::vec2 PulledDirection() const;
    float PulledAmount() const;

    Input::InputSettings* Settings() const;
    void SetInputSettings(ContentReference<Input::InputSettings> value) { inputSettings = std::move(value); }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "PlayerInput"; }

private:
    ContentReference<Input::InputSettings> inputSettings;
    glm::vec3 moveDir{0.f};
};

} // namespace Quorl::Game::Player
