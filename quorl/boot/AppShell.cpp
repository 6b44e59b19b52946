/*
 * Gathers the application's start-up registrations behind two entry points. RegisterAppShell first
 * registers the types, then sets the widest game aspect, registers the gameplay components,
 * connects gameplay reloads to the scene loader and finally registers the runtime initializer.
 */
#include "quorl/boot/AppShell.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameArea.h"
#include "quorl/boot/BootScene.h"
#include "quorl/boot/InitializeObjectData.h"
#include "quorl/boot/MasterDataManager.h"
#include "quorl/boot/RuntimeInitializer.h"
#include "quorl/debugconsole/DebugManager.h"
#include "quorl/layout/ScreenLayout.h"
#include "quorl/maingame/MainGameScene.h"
#include "quorl/play/GameComponents.h"
#include "quorl/play/shell/GameShell.h"
#include "quorl/popup/OkPopup.h"
#include "quorl/popup/PopupManager.h"
#include "quorl/popup/PopupSprites.h"
#include "quorl/popup/YesNoPopup.h"
#include "quorl/scene/BounceLoop.h"
#include "quorl/scene/LoadingView.h"
#include "quorl/scene/SceneLoader.h"
#include "quorl/sound/AudioRegistration.h"

namespace Quorl
{

// Registers types only and leaves the aspect limit, the reload handler and the runtime initializer
// untouched, so it can also be called alone where just the types are needed. Types with a Register
// function of their own are registered through it instead of being named here.
void RegisterAppShellTypes()
{
    Engine::ComponentRegistry::Register<Common::SceneManage::SceneLoader>("SceneLoader");
    Engine::ComponentRegistry::Register<Common::SceneManage::LoadingView>("LoadingView");
    Engine::ComponentRegistry::Register<Common::SceneManage::BounceLoop>("BounceLoop");
    Engine::ComponentRegistry::Register<BootScene>("BootScene");
    Engine::ComponentRegistry::Register<MainGameScene>("MainGameScene");
    Engine::ComponentRegistry::Register<PopupManager>("PopupManager");
    Engine::ComponentRegistry::Register<OkPopup>("OkPopup");
    MasterDataManager::Register();
    DebugManager::Register();
    Engine::ComponentRegistry::Register<YesNoPopup>("YesNoPopup");
    Common::RegisterPopupSprites();
    RegisterAudioTypes();
    Common::InitializeObjectData::RegisterAssetType();
}

// The reload handler captures nothing, so it stays valid after this function returns. It names the
// MainGame scene itself, which means every reload request ends in the same scene change, whether
// it is a restart or a next stage.
void RegisterAppShell()
{
    RegisterAppShellTypes();
    Engine::GameArea::SetWidestAspect(ScreenLayout::WidestGameAspect);
    Game::RegisterComponents();
    // The gameplay's restarts and next stages are changes of the scene loader.
    Game::Shell::SetReloadHandler(
        [] { Common::SceneManage::SceneLoader::ChangeScene(Common::SceneManage::SceneName::MainGame); });
    Common::RuntimeInitializer::Register();
}

} // namespace Quorl
