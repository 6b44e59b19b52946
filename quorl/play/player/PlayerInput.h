#pragma once
// The aim read from the touch tracker: pulling down gives forward power,
// pulling sideways aims the opposite way. Pulls are measured on the 750 × 1334
// reference canvas the UI is laid out on, so the same gesture (as a share of
// the screen) gives the same shot at any window size.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/rx/Observable.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/input/InputSettings.h"
#include "quorl/play/player/BallShotData.h"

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
    // The aim of a pull given in pixels (a TouchStartPositionDiff).
    BallShotData ShotFor(glm::vec2 pullPixels) const;

    // Screen pixels per reference unit: the portrait reference canvas fitted
    // into the screen (1 when the screen size is not known).
    static float PixelsPerReferenceUnit();
    static constexpr glm::vec2 ReferenceCanvas{750.f, 1334.f};

    Input::InputSettings* Settings() const;
    void SetInputSettings(ContentReference<Input::InputSettings> value) { inputSettings = std::move(value); }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "PlayerInput"; }

private:
    ContentReference<Input::InputSettings> inputSettings;
    glm::vec3 moveDir{0.f};
};

} // namespace Quorl::Game::Player
