#pragma once
// Points the default bundle cache at <persistent data>/BundleCache when the
// application starts. Call Register() before App::Run.
namespace Engine::BundleModule
{

void Register();

} // namespace Engine::BundleModule
