/*
 * Connects the engine, the gameplay and the app's own screens before the engine starts. Component
 * types are registered under string names, the start-up data gets its asset type, and two
 * callbacks are left behind: one that answers the gameplay's reload requests and one that the
 * engine runs before its first scene. Nothing is loaded or instantiated here.
 */
#include "app/boot/AppShell.h"

#include "app/boot/BootScene.h"
#include "app/boot/InitializeObjectData.h"
#include "app/boot/MasterDataManager.h"
#include "app/boot/RuntimeInitializer.h"
#include "app/debugconsole/DebugManager.h"
#include "app/game/MainGameScene.h"
#include "app/popup/OkPopup.h"
#include "app/popup/PopupManager.h"
#include "app/popup/PopupSprites.h"
#include "app/popup/YesNoPopup.h"
#include "app/scene/BounceLoop.h"
#include "app/scene/LoadingView.h"
#include "app/scene/SceneLoader.h"
#include "audio/AudioRegistration.h"
#include "engine/core/ComponentRegistry.h"
#include "game/GameComponents.h"
#include "game/shell/GameShell.h"

namespace Quorl
{

void RegisterAppShellTypes()
{
    Engine::ComponentRegistry::Register<Common::SceneManage::SceneLoader>("SceneLoader");
    Engine::ComponentRegistry::Register<Common::SceneManage::LoadingView>("LoadingView");
    Engine::ComponentRegistry::Register<Common::SceneManage::BounceLoop>("BounceLoop");
    // The registered string is the same one BootScene::TypeName() returns, so a rename has to
    // change both.
    Engine::ComponentRegistry::Register<BootScene>("BootScene");
    Engine::ComponentRegistry::Register<MainGameScene>("MainGameScene");
    Engine::ComponentRegistry::Register<PopupManager>("PopupManager");
    Engine::ComponentRegistry::Register<OkPopup>("OkPopup");
    MasterDataManager::Register();
    DebugManager::Register();
    Engine::ComponentRegistry::Register<YesNoPopup>("YesNoPopup");
    Common::RegisterPopupSprites();
    RegisterAudioTypes();
    // RuntimeInitializer makes this call again before it loads the data; the second call returns
    // early because the type name is already registered.
    Common::InitializeObjectData::RegisterAssetType();
}

void RegisterAppShell()
{
    RegisterAppShellTypes();
    Game::RegisterComponents();
    // The gameplay's restarts and next stages are changes of the scene loader.
    Game::Shell::SetReloadHandler(
        [] { Common::SceneManage::SceneLoader::ChangeScene(Common::SceneManage::SceneName::MainGame); });
    // This only queues the hook. The start-up data is loaded when the engine reaches its
    // BeforeSceneLoad stage, so the registrations above must be complete by then.
    Common::RuntimeInitializer::Register();
}

} // namespace Quorl
