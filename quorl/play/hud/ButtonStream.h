#pragma once
// A button's clicks as a stream. The listener is removed when the
// subscription ends; a button destroyed first simply ends the clicks.
#include "engine/rx/Observable.h"

namespace Engine::UI
{
class Button;
}

namespace Quorl::Game::UI
{

Engine::Rx::Observable<Engine::Rx::Unit> OnClickAsObservable(Engine::UI::Button* button);

} // namespace Quorl::Game::UI
