/*
 * Shows and hides the clear panel, writes its result line and offers the next button's clicks as a
 * stream.
 */
#include "quorl/play/hud/GameClearUI.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/rx/operators/Filter.h"
#include "engine/rx/operators/Throttle.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "quorl/play/hud/ButtonStream.h"

namespace Quorl::Game::UI
{

Engine::Rx::Observable<Engine::Rx::Unit> GameClearUI::OnNextButtonAsObservable() const
{
    // Take(1) ends the stream after the first click, so one subscription can advance the stage
    // only once.
    return OnClickAsObservable(nextButton).ThrottleFirstFrame(30).Take(1);
}

void GameClearUI::Show()
{
    GetGameObject()->SetActive(true);
}

void GameClearUI::Hide()
{
    GetGameObject()->SetActive(false);
}

std::string GameClearUI::ResultLine(int highestNumber, int bestNumber, int stars, bool newBest)
{
    // A highest of 64, a best of 128 and two stars give "64  BEST 128  " followed by two filled
    // stars and one hollow.
    std::string line = std::to_string(highestNumber) +
                       (newBest ? "  NEW BEST!  " : "  BEST " + std::to_string(bestNumber) + "  ");
    for (int i = 0; i < 3; ++i)
        line += i < stars ? "\u2605" : "\u2606";
    return line;
}

void GameClearUI::SetResult(int highestNumber, int bestNumber, int stars, bool newBest)
{
    // The text is optional: without it the result is dropped.
    if (resultText)
        resultText->SetText(ResultLine(highestNumber, bestNumber, stars, newBest));
}

void GameClearUI::Visit(Engine::FieldVisitor& v)
{
    v.Field("nextButton", nextButton);
    v.Field("resultText", resultText);
}

} // namespace Quorl::Game::UI
