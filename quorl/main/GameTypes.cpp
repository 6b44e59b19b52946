/*
 * Runs four registration functions in a fixed sequence and keeps no state of its own between
 * calls.
 */
#include "quorl/main/GameTypes.h"

#include "quorl/boot/AppShell.h"
#include "quorl/layout/SafeAreaRevision.h"
#include "quorl/play/GameComponents.h"
#include "quorl/services/wiring/ServicesModule.h"

namespace Quorl
{

void RegisterGameTypes()
{
    RegisterAppShellTypes();
    Game::RegisterComponents();
    RegisterServicesTypes();
    SafeAreaRevision::RegisterComponents();
}

} // namespace Quorl
