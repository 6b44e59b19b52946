// The game executable: engine modules and the app shell plugged in, the
// preference store of the save records opened, then the main loop from the
// Boot scene.
#include <memory>

#include "app/boot/AppShell.h"
#include "engine/addressables/AddressablesModule.h"
#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/assets/PrefabSceneSource.h"
#include "engine/bundle/BundleModule.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/net/NetModule.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/window/Platform.h"
#include "persistence/SaveDataContext.h"

int main(int argc, char** argv)
{
    Engine::NetModule::Register();
    Engine::BundleModule::Register();
    Engine::AddressablesModule::Register();
    Engine::PrefabSceneSource::Install();
    Engine::Platform::Register();
    Quorl::RegisterAppShell();

    std::unique_ptr<Engine::PreferenceStore> store;
    Engine::App::Options options;
    options.ProductName = "quorl";
    options.FirstScene = "Boot";
    options.Window = {"Quorl", 540, 960};
    // Scripted touches (--input FILE); taken by the engine's own flag where the build has one.
    std::string inputFile;
    options.AddFlags = [&inputFile](CLI::App& cli)
    {
        Engine::Platform::AddFlags(cli);
        if (!cli.get_option_no_throw("--input"))
            cli.add_option("--input", inputFile,
                           "Play the touches of a timeline file (JSON) instead of the device's");
    };
    options.OnStart = [&store, &inputFile]
    {
        std::string error;
        if (!inputFile.empty() && !Engine::Input::LoadTimeline(inputFile, error))
        {
            Engine::Log::Error("--input: {}", error);
            Engine::Application::Quit(2);
        }
        store = std::make_unique<Engine::PreferenceStore>(
            Engine::PreferenceStore::FileInFolder(Engine::Application::PersistentDataPath()));
        QN::SaveDataContext::SetStore(store.get());
    };
    options.OnShutdown = [&store]
    {
        QN::SaveDataContext::SetStore(nullptr);
        if (store)
            store->Save();
        store.reset();
    };
    return Engine::App::Run(argc, argv, options);
}
