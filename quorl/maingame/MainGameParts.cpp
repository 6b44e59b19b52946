/*
 * Finds the UI and the manager of a stage and returns them behind interfaces. A component that
 * implements the interface is returned directly; a gameplay class is wrapped in a small heap
 * adapter. The deleter stored in each result records which case applies.
 */
#include "quorl/maingame/MainGameParts.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "quorl/play/flow/InGameManager.h"
#include "quorl/play/hud/MainGameUiScene.h"

namespace Quorl
{
namespace
{

// Scene is public so that GameplayManager can unwrap it; the adapter does not own it.
class GameplayUi final : public IMainGameUi
{
public:
    explicit GameplayUi(MainGameUiScene* scene)
        : Scene(scene)
    {
    }
    void Initialize(Engine::Camera* mainCamera) override { Scene->Initialize(mainCamera); }

    MainGameUiScene* Scene;
};

class GameplayManager final : public IInGameManager
{
public:
    explicit GameplayManager(Game::InGameManager* manager)
        : manager(manager)
    {
    }
    void Initialize(IMainGameUi& ui) override
    {
        // A UI that is not this adapter has no gameplay scene to unwrap, so the manager gets the
        // current instance instead.
        auto* gameplayUi = dynamic_cast<GameplayUi*>(&ui);
        manager->Initialize(gameplayUi ? gameplayUi->Scene : MainGameUiScene::Instance());
    }

private:
    Game::InGameManager* manager;
};

// Used for components found in the scene, which the returned pointer must not delete.
void Keep(IMainGameUi*) {}
void Free(IMainGameUi* ui)
{
    delete ui;
}
void Keep(IInGameManager*) {}
void Free(IInGameManager* manager)
{
    delete manager;
}

} // namespace

std::unique_ptr<IMainGameUi, void (*)(IMainGameUi*)> FindMainGameUi(Engine::Scene* uiScene)
{
    if (uiScene)
    {
        for (Engine::GameObject* root : uiScene->RootGameObjects())
        {
            if (auto* standIn = root->GetComponentInChildren<IMainGameUi>(true))
                return {standIn, &Keep};
            if (auto* scene = root->GetComponentInChildren<MainGameUiScene>(true))
                return {new GameplayUi(scene), &Free};
        }
    }
    if (auto* scene = MainGameUiScene::Instance())
        return {new GameplayUi(scene), &Free};
    // A function-pointer deleter has no default, so even an empty result names one.
    return {nullptr, &Keep};
}

std::unique_ptr<IInGameManager, void (*)(IInGameManager*)> AsInGameManager(Engine::Component* component)
{
    // Casting a null component gives null, so an unset reference falls through to the empty
    // result.
    if (auto* standIn = dynamic_cast<IInGameManager*>(component))
        return {standIn, &Keep};
    if (auto* manager = dynamic_cast<Game::InGameManager*>(component))
        return {new GameplayManager(manager), &Free};
    return {nullptr, &Keep};
}

} // namespace Quorl
