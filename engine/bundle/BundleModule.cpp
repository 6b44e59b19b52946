/*
 * Hooks the choice of the default cache folder into module start-up, so the persistent data path
 * is read when Init runs and not when Register is called.
 */
#include "engine/bundle/BundleModule.h"

#include <filesystem>

#include "engine/app/Application.h"
#include "engine/bundle/BundleCache.h"
#include "engine/core/Module.h"

namespace Engine::BundleModule
{

void Register()
{
    Modules::Register({.Name = "bundle",
                       .Init =
                           [] {
                               BundleCache::SetDefaultFolder(
                                   std::filesystem::path(Application::PersistentDataPath()) / "BundleCache");
                           },
                       .Shutdown = [] {},
                       .Order = -40});
}

} // namespace Engine::BundleModule
