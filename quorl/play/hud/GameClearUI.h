#pragma once
// The clear panel with its next button and the try's result: the highest
// number reached, the stage's best and the stars (of three).
#include "engine/core/Component.h"
#include "engine/rx/Observable.h"

#include <string>

namespace Engine::UI
{
class Button;
class Text;
} // namespace Engine::UI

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
    // Shows the result line; `newBest` marks a best set by this try.
    void SetResult(int highestNumber, int bestNumber, int stars, bool newBest);
    // The result line as shown, e.g. "32  BEST 64  ★★☆".
    static std::string ResultLine(int highestNumber, int bestNumber, int stars, bool newBest);
    Engine::UI::Text* ResultText() const { return resultText; }

    Engine::UI::Button* NextButton() const { return nextButton; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "GameClearUI"; }

private:
    Engine::UI::Button* nextButton = nullptr;
    Engine::UI::Text* resultText = nullptr;
};

} // namespace Quorl::Game::UI
