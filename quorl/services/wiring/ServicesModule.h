#pragma once
// Plugs the outside services into the game: the local analytics store and
// services, the house ads behind AdNetworkManager, the boot sequence's hooks
// (BootServices) and the gameplay's services (Game::GameServices), and the
// component types of this layer. Call once before App::Run.
//
// The engine module "services" sets everything up at start-up and, at
// shutdown, writes every analytics event still queued before closing the
// store.
namespace Quorl
{

void RegisterServicesTypes();
// RegisterServicesTypes() and the "services" module.
void RegisterServices();

} // namespace Quorl
