/*
 * Wraps a button's click listener in a stream: each subscription adds its own listeners, and
 * disposing it takes them off again.
 */
#include "quorl/play/hud/ButtonStream.h"

#include <memory>

#include "engine/rx/Disposable.h"
#include "engine/ui/Widgets.h"

namespace Quorl::Game::UI
{

Engine::Rx::Observable<Engine::Rx::Unit> OnClickAsObservable(Engine::UI::Button* button)
{
    return Engine::Rx::Observable<Engine::Rx::Unit>(
        [button](Engine::Rx::ObserverPtr<Engine::Rx::Unit> observer) -> Engine::Rx::Disposable
        {
            // A null or destroyed button gives a subscription that stays silent and does not
            // complete.
            if (!button || button->IsDestroyed())
                return {};
            // The disposal holds a raw button pointer, so this shared flag tells it whether the
            // button may still be touched.
            auto alive = std::make_shared<bool>(true);
            const auto destroyListener = button->AddDestroyListener([alive] { *alive = false; });
            const auto clickListener =
                button->OnClick.AddListener([observer] { observer->OnNext(Engine::Rx::Unit{}); });
            return Engine::Rx::Disposable::Create(
                [button, alive, destroyListener, clickListener]
                {
                    if (!*alive)
                        return;
                    button->OnClick.RemoveListener(clickListener);
                    button->RemoveDestroyListener(destroyListener);
                });
        });
}

} // namespace Quorl::Game::UI
