// The game executable: engine modules plugged in, then the main loop. Until
// the game's boot scene exists it starts the sample scene built in code;
// --scene NAME loads a content scene (content/Scenes/NAME.scene.json) instead.
#include "app/main/SampleScene.h"
#include "engine/addressables/AddressablesModule.h"
#include "engine/app/App.h"
#include "engine/assets/PrefabSceneSource.h"
#include "engine/bundle/BundleModule.h"
#include "engine/net/NetModule.h"

int main(int argc, char** argv)
{
    Engine::NetModule::Register();
    Engine::BundleModule::Register();
    Engine::AddressablesModule::Register();
    Engine::PrefabSceneSource::Install();
    Quorl::RegisterSampleScene();

    Engine::App::Options options;
    options.ProductName = "quorl";
    options.FirstScene = Quorl::SampleSceneName;
    return Engine::App::Run(argc, argv, options);
}
