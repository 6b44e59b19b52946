/*
 * Registers an engine module that adds a per-frame hook when it starts, passing touches to the
 * UI's event system, and removes the hook when it stops.
 */
#include "game/ui/TouchPointers.h"

#include "engine/core/FrameHooks.h"
#include "engine/core/Module.h"
#include "engine/ui/EventSystem.h"

namespace Quorl::Game::UI
{

void RegisterTouchPointers()
{
    // Being static, the id is shared by both lambdas without a capture.
    static Engine::FrameHooks::HookId hook = 0;
    Engine::Modules::Register({"game-touch-pointers",
                               []
                               {
                                   // After the input module's polling (0), before the UI's dispatch (50).
                                   hook = Engine::FrameHooks::Add(
                                       Engine::FramePhase::BeforeUpdate,
                                       [] { Engine::UI::EventSystem::SubmitTouches(); }, 45);
                               },
                               [] { Engine::FrameHooks::Remove(hook); }, 30});
}

} // namespace Quorl::Game::UI
