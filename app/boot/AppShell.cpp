#include "app/boot/AppShell.h"

#include "app/boot/BootScene.h"
#include "app/boot/InitializeObjectData.h"
#include "app/boot/RuntimeInitializer.h"
#include "app/game/MainGameScene.h"
#include "app/popup/OkPopup.h"
#include "app/popup/PopupManager.h"
#include "app/popup/PopupSprites.h"
#include "app/popup/YesNoPopup.h"
#include "app/scene/LoadingView.h"
#include "app/scene/SceneLoader.h"
#include "audio/AudioRegistration.h"
#include "engine/core/ComponentRegistry.h"

namespace Quorl
{

void RegisterAppShellTypes()
{
    Engine::ComponentRegistry::Register<Common::SceneManage::SceneLoader>("SceneLoader");
    Engine::ComponentRegistry::Register<Common::SceneManage::LoadingView>("LoadingView");
    Engine::ComponentRegistry::Register<BootScene>("BootScene");
    Engine::ComponentRegistry::Register<MainGameScene>("MainGameScene");
    Engine::ComponentRegistry::Register<PopupManager>("PopupManager");
    Engine::ComponentRegistry::Register<OkPopup>("OkPopup");
    Engine::ComponentRegistry::Register<YesNoPopup>("YesNoPopup");
    Common::RegisterPopupSprites();
    RegisterAudioTypes();
    Common::InitializeObjectData::RegisterAssetType();
}

void RegisterAppShell()
{
    RegisterAppShellTypes();
    Common::RuntimeInitializer::Register();
}

} // namespace Quorl
