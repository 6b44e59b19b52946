// The game executable and its composition root: every library's registration
// (component types, modules, start-up hooks, flags) is called here, then the
// preference store of the save records is opened (a damaged one set aside) and
// the main loop runs from the Boot scene.
#include <memory>

#include "engine/addressables/AddressablesModule.h"
#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/assets/PrefabSceneSource.h"
#include "engine/assets/Resources.h"
#include "engine/bundle/BundleModule.h"
#include "engine/core/Log.h"
#include "engine/net/NetModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/platform/Platform.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"
#include "qn/devtools/setup/DevTools.h"
#include "qn/network/NetworkManager.h"
#include "qn/persistence/SaveDataContext.h"
#include "qn/startup/ConfigHooks.h"
#include "quorl/boot/AppShell.h"
#include "quorl/boot/StoreNotice.h"
#include "quorl/debugconsole/DebugConsoleSupporter.h"
#include "quorl/main/GameTypes.h"
#include "quorl/play/flow/PlayableEnd.h"
#include "quorl/services/wiring/ServicesModule.h"

// Registration comes first because App::Run, the last call, takes over control and calls back
// through the options. OnStart opens the preference store and OnShutdown saves and releases it;
// the two share it through the statics store and folderLock.
int main(int argc, char** argv)
{
    QN::Startup::InstallConfigHooks();
    Engine::NetModule::Register();
    Engine::BundleModule::Register();
    Engine::AddressablesModule::Register();
    Engine::PrefabSceneSource::Install();
    Engine::Platform::Register();
    Engine::Physics::Register();
    Quorl::RegisterGameTypes();
    Quorl::RegisterAppShell();
    Quorl::RegisterServices();
    Quorl::Game::PlayableEnd::RegisterFlag();
    // The game's debug console (debug mode only), then the framework's tools.
    Quorl::DebugConsoleSupporter::RegisterStartup();
    QN::DevTools::Register();
    QN::Network::NetworkManager::RegisterStartup();

    // Static: in the browser main returns before the loop ends, and the shutdown step still reaches them.
    static std::unique_ptr<Engine::PreferenceStore> store;
    static std::unique_ptr<Engine::Storage::DataFolderLock> folderLock;
    Engine::App::Options options;
    options.ProductName = "quorl";
    options.Version = QUORL_VERSION;
    options.RequireContent = true;
    options.FirstScene = "Boot";
    options.Window = {"Quorl", 540, 960};
    options.AddFlags = [](CLI::App& cli) { QN::DevTools::AddFlags(cli); };
    // The callbacks capture nothing: they reach the store and the lock through static storage, so
    // they do not depend on main's stack frame.
    options.OnStart = []
    {
        // Templates, configuration assets and scene files come from --content.
        Engine::Resources::SetContentDirectory(Engine::Application::ContentDir());
        // A store that cannot be opened does not stop the game: the handler below records the
        // failure and start-up goes on.
        try
        {
            Engine::OpenedDataFolder folder =
                Engine::OpenDataFolder(Engine::Application::PersistentDataPath());
            // The opened folder is local to this block, so the lock moves to the static; left
            // behind, it would be destroyed when the block ends.
            folderLock = std::move(folder.Lock);
            Engine::OpenedPreferenceStore& opened = folder.Store;
            store = std::move(opened.Store);
            // SaveDataContext receives a plain pointer while the static keeps ownership, which is
            // why shutdown has to detach it before the store is destroyed.
            QN::SaveDataContext::SetStore(store.get());
            if (!folder.PrivacyProblem.empty())
                Engine::Log::Warning("The data folder could not be made private: {}", folder.PrivacyProblem);
            // Read-only is not a failure: the store stays in use for reading, the player is told,
            // and shutdown skips the save.
            if (!folder.ReadOnlyReason.empty())
            {
                Engine::Log::Warning("The saves are open read-only, progress will not be kept: {}",
                                     folder.ReadOnlyReason);
                Quorl::StoreNotice::ReadOnly(folder.ReadOnlyReason);
            }
            if (!opened.KeptAs.empty())
            {
                Engine::Log::Error("The preference store could not be read ({}); it was kept as {} and a "
                                   "fresh store was started",
                                   opened.Cause, opened.KeptAs.string());
                Quorl::StoreNotice::KeptAside(opened.KeptAs.string());
            }
            // Reached only when opening did not throw, after the context has its store.
            Quorl::StoreNotice::WatchSaves();
        }
        catch (const Engine::PreferenceStoreError& e)
        {
            // If OpenDataFolder itself throws, store and folderLock are still empty, so the
            // shutdown step finds nothing to save or release.
            Engine::Log::Error("The preference store cannot be opened: {}", e.what());
            QN::SaveDataContext::SetUnavailable(e.what());
            Quorl::StoreNotice::Unavailable(e.what());
        }
    };
    options.OnShutdown = []
    {
        // Detaching comes first so that the context is not left with a pointer to a destroyed
        // store.
        QN::SaveDataContext::SetStore(nullptr);
        // The store is null when opening failed.
        if (store && !store->IsReadOnly())
        {
            // A failed save is logged here rather than passed on, so the releases below still run.
            try
            {
                store->Save();
            }
            catch (const Engine::PreferenceStoreError& e)
            {
                Engine::Log::Error("Progress could not be saved at quit: {}", e.what());
            }
        }
        // The store goes before the lock, so the folder stays locked until the store is gone.
        store.reset();
        folderLock.reset();
    };
    return Engine::App::Run(argc, argv, options);
}
