#pragma once
// The clear panel with its next button.
#include "engine/core/Component.h"
#include "engine/rx/Observable.h"

namespace Engine::UI
{
class Button;
}

namespace Quorl::Game::UI
{

class GameClearUI : public Engine::Component
{
public:
    // The first click of the next button (clicks within 30 frames of one
    // another count once), then the stream completes.
    Engine::Rx::Observable<Engine::Rx::Unit> OnNextButtonAsObservable() const;
    void Show();
    void Hide();

    Engine::UI::Button* NextButton() const { return nextButton; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "GameClearUI"; }

private:
    Engine::UI::Button* nextButton = nullptr;
};

} // namespace Quorl::Game::UI
