/*
 * Registers the component types of the app shell, the game, the services and the safe area
 * together.
 */
#include "app/main/GameTypes.h"

#include "app/boot/AppShell.h"
#include "app/services/ServicesModule.h"
#include "game/GameComponents.h"
#include "ui/SafeAreaRevision.h"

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
