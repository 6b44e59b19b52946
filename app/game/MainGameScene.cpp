/*
 * Brings a stage up in a fixed order: reset the game model, copy the save record into it, add the
 * UI scene, then pass the camera to the UI and the UI to the in-game manager. Initialize does not
 * wait for the UI scene, so its caller learns of success only through the callback. A missing
 * scene or component throws, which ends the load before the callback runs.
 */
#include "app/game/MainGameScene.h"

#include <stdexcept>
#include <string>

#include "app/game/MainGameModel.h"
#include "app/scene/SceneName.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "persistence/SaveDataManager.h"

namespace Quorl
{
namespace
{

IMainGameUi* FindMainGameUi(Engine::Scene* scene)
{
    if (!scene)
        return nullptr;
    for (Engine::GameObject* root : scene->RootGameObjects())
        if (auto* ui = root->GetComponentInChildren<IMainGameUi>(true))
            return ui;
    return nullptr;
}

} // namespace

void MainGameScene::Visit(Engine::FieldVisitor& v)
{
    v.Field("mainCamera", mainCamera);
    v.Field("inGameManager", inGameManager);
}

void MainGameScene::Initialize(std::function<void()> callBackOnLoaded)
{
    Load(std::move(callBackOnLoaded)).AddTo(this).Forget();
}

Engine::Async::Task<> MainGameScene::Load(std::function<void()> onCompleted)
{
    MainGameModel* model = MainGameModel::Instance();
    model->Initialize();
    Common::Save::SaveDataManager::Load();
    const auto& record = Common::Save::SaveDataManager::SaveData();
    // Both values must be in the model before the UI is initialized, because the UI prepares
    // itself from the model's stage.
    model->SetIsTutorial(record.IsFirst);
    model->SetStageID(record.CurrentStageID);

    const std::string uiSceneName(Common::SceneManage::ToString(Common::SceneManage::SceneName::MainGameUi));
    auto operation = Engine::SceneManager::LoadSceneAsync(uiSceneName, Engine::LoadSceneMode::Additive);
    co_await operation;
    if (!operation->Error().empty())
        throw std::runtime_error("MainGameScene: the UI scene '" + uiSceneName +
                                 "' could not be loaded: " + operation->Error());

    IMainGameUi* ui = FindMainGameUi(operation->GetScene());
    if (!ui)
        throw std::runtime_error("MainGameScene: the UI scene '" + uiSceneName +
                                 "' has no MainGameUiScene component");
    ui->Initialize(mainCamera);

    // The cast also gives null for an unset reference, so one check covers both a missing and a
    // wrong component.
    auto* manager = dynamic_cast<IInGameManager*>(inGameManager);
    if (!manager)
        throw std::runtime_error("MainGameScene on '" + Name() +
                                 "': 'inGameManager' is not set to an in-game manager");
    manager->Initialize(*ui);

    // The callback is optional, and calling an empty std::function would throw.
    if (onCompleted)
        onCompleted();
}

} // namespace Quorl
