#pragma once
// The one way the game changes scenes. ChangeScene stops music and effects,
// replaces the loaded scenes by the named one, optionally covers the change
// with the loading view, and one frame after the new scene has loaded hands
// control to its scene component (BaseScene) with the request's data. The
// request before the latest one is kept so a caller can go back.
//
// The loader is a persistent service made at start-up; when it comes to life
// it reloads the active scene through itself, so that scene's component is
// initialised too (this is how the boot scene starts).
#include <functional>
#include <vector>

#include "engine/core/SceneManager.h"
#include "qn/core/SingletonComponent.h"
#include "quorl/scene/BaseScene.h"
#include "quorl/scene/BaseSceneData.h"
#include "quorl/scene/LoadingView.h"
#include "quorl/scene/SceneName.h"

namespace Quorl::Common::SceneManage
{

class SceneLoader : public QN::SingletonComponent<SceneLoader>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::Common::SceneManage::SceneLoader";

    struct BackSceneData
    {
        BackSceneData(SceneManage::SceneName sceneName, SceneDataPtr sceneData,
                      std::function<void()> callBackOnLoaded)
            : SceneName(sceneName)
            , SceneData(std::move(sceneData))
            , CallBackOnLoaded(std::move(callBackOnLoaded))
        {
        }

        SceneManage::SceneName SceneName;
        SceneDataPtr SceneData;
        std::function<void()> CallBackOnLoaded;
    };

    // Editor values.
    bool shouldLoading = false;
    float loadingTime = 3.f; // seconds the view stays after the scene reported it is ready
    std::vector<SceneName> loadingSceneList;
    LoadingView* loadingView = nullptr;

    // Static: the live loader (see SingletonComponent) does the change; a
    // request with no loader is logged and dropped.
    static void ChangeScene(SceneName sceneName, SceneDataPtr sceneData = nullptr,
                            std::function<void()> callBackOnLoaded = {});
    static void BackScene();
    // Whether the active scene is one the loading view covers.
    static bool IsLoadSceneName();

    SceneName CurrentSceneName() const { return currentSceneName; }
    const BackSceneData& GetBackSceneData() const { return backSceneData; }
    bool IsLoadingViewRequired() const { return isLoadingViewRequired; }
    // Between a request and the notification that its scene has loaded.
    bool IsLoading() const { return sceneLoadedListener != 0; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "SceneLoader"; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Change(SceneName sceneName, SceneDataPtr data, std::function<void()> onLoaded);
    void OnSceneLoaded(Engine::Scene& scene, Engine::LoadSceneMode mode);
    void OnSceneInitialized(BaseScene* baseScene, std::shared_ptr<bool> sceneAlive);
    void StopListening();

    SceneName currentSceneName = SceneName::Boot;
    SceneDataPtr sceneData;
    std::function<void()> callBackOnLoaded;
    BackSceneData backSceneData{SceneName::Boot, nullptr, {}};
    bool isLoadingViewRequired = false;
    Engine::SceneManager::ListenerId sceneLoadedListener = 0;
};

} // namespace Quorl::Common::SceneManage
