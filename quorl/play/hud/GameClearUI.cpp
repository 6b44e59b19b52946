#include "quorl/play/hud/GameClearUI.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/rx/operators/Filter.h"
#include "engine/rx/operators/Throttle.h"
#include "engine/ui/Widgets.h"
#include "quorl/play/hud/ButtonStream.h"

namespace Quorl::Game::UI
{

Engine::Rx::Observable<Engine::Rx::Unit> GameClearUI::OnNextButtonAsObservable() const
{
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

void GameClearUI::Visit(Engine::FieldVisitor& v)
{
    v.Field("nextButton", nextButton);
}

} // namespace Quorl::Game::UI
