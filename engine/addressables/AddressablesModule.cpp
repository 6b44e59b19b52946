/*
 * Ties the addressable catalogue to the module life cycle; Register just stores the callbacks, and
 * the catalogue is read at module Init.
 */
#include "engine/addressables/AddressablesModule.h"

#include <filesystem>

#include "engine/addressables/Addressables.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Module.h"

namespace Engine::AddressablesModule
{

void Register()
{
    Modules::Register({.Name = "addressables",
                       .Init =
                           []
                       {
                           // Read here and not at registration, because App::Run sets the content
                           // folder after parsing the flags. A failure is logged and start-up
                           // continues; later loads then fail individually.
                           const auto folder =
                               std::filesystem::path(Application::ContentDir()) / "Addressables";
                           if (const std::string error = Addressables::Initialize(folder); !error.empty())
                               Log::Error("Addressable assets are unavailable: {}", error);
                       },
                       .Shutdown = [] { Addressables::Shutdown(); },
                       .Order = -30});
}

} // namespace Engine::AddressablesModule
