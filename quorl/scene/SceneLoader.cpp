/*
 * Carries one scene change from the request to the point where the new scene runs. The static
 * entry points hand the request to the live loader's Change, which moves the current request into
 * the back slot, listens for the load and starts it. OnSceneLoaded then finds the scene component
 * and initialises it a frame later, and OnSceneInitialized ends the change, at once or after
 * hiding the loading view. Steps that wait hold alive flags, because scene or loader may be
 * destroyed meanwhile.
 */
#include "quorl/scene/SceneLoader.h"

#include <algorithm>
#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/rx/FrameSources.h"
#include "quorl/scene/StartupProblem.h"
#include "quorl/sound/SoundManager.h"

namespace Quorl::Common::SceneManage
{
namespace
{

// Cleared when `object` is destroyed: a scene component may go away (another
// change) while its initialisation waits for the next frame.
std::shared_ptr<bool> AliveFlag(Engine::Object* object)
{
    // The flag is shared with the destroy listener, so a lambda holding a copy can still read it
    // when the object itself is gone.
    auto alive = std::make_shared<bool>(true);
    object->AddDestroyListener([alive] { *alive = false; });
    return alive;
}

BaseScene* FindBaseScene(Engine::Scene& scene)
{
    // Per root only the first match is tested; if it is inactive, the search moves to the next
    // root. The engine-wide lookup decides when no root yields an active one.
    for (Engine::GameObject* root : scene.RootGameObjects())
        if (auto* found = root->GetComponentInChildren<BaseScene>())
            if (found->IsActiveAndEnabled())
                return found;
    return Engine::FindObjectOfType<BaseScene>();
}

} // namespace

void SceneLoader::Visit(Engine::FieldVisitor& v)
{
    v.Field("shouldLoading", shouldLoading);
    v.Field("loadingTime", loadingTime);
    v.Field("loadingSceneList", loadingSceneList);
    v.Field("loadingView", loadingView);
}

void SceneLoader::Awake()
{
    SingletonComponent::Awake();
    if (instance != this)
        return; // a second loader stays inert
    const std::string& activeName = Engine::SceneManager::GetActiveScene()->Name();
    // An active scene without a SceneName value starts as Boot. Change copies currentSceneName
    // into the back slot, so right after start-up going back leads to this same scene.
    const SceneName start = ParseSceneName(activeName).value_or(SceneName::Boot);
    currentSceneName = start;
    backSceneData = BackSceneData(start, nullptr, {});
    Change(start, nullptr, {});
}

void SceneLoader::OnDestroy()
{
    // The listener's lambda holds a raw this, so it must be removed before the loader is gone.
    StopListening();
    SingletonComponent::OnDestroy();
}

void SceneLoader::ChangeScene(SceneName sceneName, SceneDataPtr sceneData,
                              std::function<void()> callBackOnLoaded)
{
    SceneLoader* loader = Instance();
    if (!loader)
    {
        Engine::Log::Error("SceneLoader: no scene loader exists; the change to {} is dropped",
                           ToString(sceneName));
        return;
    }
    loader->Change(sceneName, std::move(sceneData), std::move(callBackOnLoaded));
}

void SceneLoader::BackScene()
{
    SceneLoader* loader = Instance();
    if (!loader)
    {
        Engine::Log::Error("SceneLoader: no scene loader exists; going back is dropped");
        return;
    }
    // Change puts the scene being left into the back slot, so repeated calls alternate: from
    // MainGame with Boot kept, the first goes to Boot and the second to MainGame again.
    const BackSceneData back = loader->backSceneData;
    loader->Change(back.SceneName, back.SceneData, back.CallBackOnLoaded);
}

bool SceneLoader::IsLoadSceneName()
{
    SceneLoader* loader = Instance();
    if (!loader)
        return false;
    // The engine's active scene is compared, not currentSceneName, which already names the target
    // while a load is pending.
    const std::string& active = Engine::SceneManager::GetActiveScene()->Name();
    return std::ranges::any_of(loader->loadingSceneList,
                               [&](SceneName name) { return ToString(name) == active; });
}

void SceneLoader::Change(SceneName sceneName, SceneDataPtr data, std::function<void()> onLoaded)
{
    if (auto* sound = SoundManager::Instance())
    {
        sound->StopBGM();
        // The click of the button that asked for this change plays on.
        sound->StopSEStartedBeforeThisFrame();
    }

    // One handler per pending change: a request made while another is still
    // loading takes over.
    StopListening();
    sceneLoadedListener = Engine::SceneManager::AddSceneLoadedListener(
        [this](Engine::Scene& scene, Engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });

    // Must come first: the three members still describe the previous request here and are
    // overwritten below. Going from Boot to MainGame keeps Boot with Boot's data.
    backSceneData = BackSceneData(currentSceneName, sceneData, callBackOnLoaded);
    callBackOnLoaded = std::move(onLoaded);
    currentSceneName = sceneName;
    sceneData = std::move(data);

    if (shouldLoading)
    {
        isLoadingViewRequired = std::ranges::find(loadingSceneList, sceneName) != loadingSceneList.end();
        if (isLoadingViewRequired)
        {
            if (loadingView)
                loadingView->ShowLoading();
            else
                Engine::Log::Warning("SceneLoader: the loading view is asked for but none is set");
        }
    }
    else
    {
        isLoadingViewRequired = false;
    }

    const std::string name(ToString(sceneName));
    auto operation = Engine::SceneManager::LoadSceneAsync(name, Engine::LoadSceneMode::Single);
    auto alive = AliveFlag(this);
    operation->OnCompleted(
        [this, alive, operation, name]
        {
            // Success needs nothing here, as OnSceneLoaded carries the change on.
            if (!*alive || operation->Error().empty())
                return;
            StopListening();
            StartupProblem::Report("Scene '" + name + "' could not be loaded: " + operation->Error());
        });
}

void SceneLoader::OnSceneLoaded(Engine::Scene& scene, Engine::LoadSceneMode mode)
{
    // Scenes added on top (the in-game UI) are not changes of this loader.
    if (mode != Engine::LoadSceneMode::Single)
        return;
    Engine::Log::Info("{} : SceneLoaded", scene.Name());
    StopListening();

    BaseScene* baseScene = FindBaseScene(scene);
    if (!baseScene)
    {
        StartupProblem::Report("Scene '" + scene.Name() +
                               "' has no scene component (BaseScene); it cannot start.");
        return;
    }
    auto sceneAlive = AliveFlag(baseScene);
    Engine::Rx::NextFrame()
        .Subscribe(
            [this, baseScene, sceneAlive]
            {
                if (!*sceneAlive)
                    return;
                baseScene->CallInitialization(sceneData, [this, baseScene, sceneAlive]
                                              { OnSceneInitialized(baseScene, sceneAlive); });
            })
        .AddTo(this);
}

void SceneLoader::OnSceneInitialized(BaseScene* baseScene, std::shared_ptr<bool> sceneAlive)
{
    if (!*sceneAlive)
        return;
    if (!isLoadingViewRequired)
    {
        baseScene->CallLoadEnd();
        return;
    }
    Engine::Rx::Timer(loadingTime)
        .Subscribe(
            [this, baseScene, sceneAlive]
            {
                // The view is hidden even if the scene was destroyed during the wait; only
                // CallLoadEnd needs it alive.
                if (loadingView)
                    loadingView->HideLoading();
                if (*sceneAlive)
                    baseScene->CallLoadEnd();
            })
        .AddTo(this);
}

void SceneLoader::StopListening()
{
    // Zero stands for no listener, which allows repeated calls and is what IsLoading() tests.
    if (sceneLoadedListener != 0)
    {
        Engine::SceneManager::RemoveSceneLoadedListener(sceneLoadedListener);
        sceneLoadedListener = 0;
    }
}

} // namespace Quorl::Common::SceneManage
