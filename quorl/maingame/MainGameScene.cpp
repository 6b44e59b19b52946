#include "quorl/maingame/MainGameScene.h"

#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "quorl/play/shell/MainGameModel.h"
#include "quorl/save/SaveDataManager.h"
#include "quorl/scene/SceneName.h"
#include "quorl/scene/StartupProblem.h"
#include "quorl/sound/SoundManager.h"

namespace Quorl
{

void MainGameScene::Visit(Engine::FieldVisitor& v)
{
    v.Field("mainCamera", mainCamera);
    v.Field("inGameManager", inGameManager);
    v.Field("bgmName", bgmName);
}

void MainGameScene::Initialize(std::function<void()> callBackOnLoaded)
{
    Load(std::move(callBackOnLoaded)).AddTo(this).Forget();
}

Engine::Async::Task<> MainGameScene::Load(std::function<void()> onCompleted)
{
    MainGameModel* model = MainGameModel::Instance();
    Common::Save::SaveDataManager::Load();
    const auto& record = Common::Save::SaveDataManager::SaveData();
    // A replay of a cleared stage plays it again; otherwise the stored stage.
    model->Initialize(model->TakeReplay().value_or(record.CurrentStageID), record.IsFirst);

    const std::string uiSceneName(Common::SceneManage::ToString(Common::SceneManage::SceneName::MainGameUi));
    auto operation = Engine::SceneManager::LoadSceneAsync(uiSceneName, Engine::LoadSceneMode::Additive);
    co_await operation;
    // Scene content that lacks a part of the stage: said on screen, the stage stays as far as it got.
    if (!operation->Error().empty())
    {
        Common::StartupProblem::Report("The UI scene '" + uiSceneName +
                                       "' could not be loaded: " + operation->Error());
        co_return;
    }
    auto ui = FindMainGameUi(operation->GetScene());
    if (!ui)
    {
        Common::StartupProblem::Report("The UI scene '" + uiSceneName +
                                       "' has no MainGameUiScene component.");
        co_return;
    }
    ui->Initialize(mainCamera);

    auto manager = AsInGameManager(inGameManager);
    if (!manager)
    {
        Common::StartupProblem::Report("The MainGame scene's 'inGameManager' (on '" + Name() +
                                       "') is not set to an in-game manager.");
        co_return;
    }
    manager->Initialize(*ui);
    // The stage's music (the scene loader stopped the previous one).
    if (auto* sound = SoundManager::Instance(); sound && !bgmName.empty())
        sound->PlayBGM(bgmName);

    if (onCompleted)
        onCompleted();
}

} // namespace Quorl
