#pragma once
// Reads the addressable catalogue from <content>/Addressables when the
// application starts and forgets loaded objects at shutdown. Call Register()
// before App::Run.
namespace Engine::AddressablesModule
{

void Register();

} // namespace Engine::AddressablesModule
