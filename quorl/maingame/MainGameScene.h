#pragma once
// The scene component of the MainGame scene: one stage per load. Load resets
// the state, reads the progress record (stage number and first-run flag are
// read fresh at every load), adds the MainGameUi scene on top and hands over
// to the UI and the in-game manager; then the scene loader is told the stage
// is ready.
#include <functional>
#include <string>

#include "engine/async/Task.h"
#include "quorl/maingame/MainGameParts.h"
#include "quorl/scene/BaseScene.h"

namespace Engine
{
class Camera;
}

namespace Quorl
{

class MainGameScene : public Common::SceneManage::BaseScene
{
public:
    // Editor values: the stage camera and the stage's in-game manager (a
    // component implementing IInGameManager).
    Engine::Camera* mainCamera = nullptr;
    Engine::Component* inGameManager = nullptr;
    // Editor value: the music of a stage ("Sound/BGM/<name>"); empty: none.
    std::string bgmName;

    // The routine. Scene content without a part of the stage (UI scene, its
    // component, the in-game manager) is reported on the problem screen; an
    // error thrown by a part ends the routine (logged by the task library's
    // handler for unobserved errors). Either way `onCompleted` is not called.
    Engine::Async::Task<> Load(std::function<void()> onCompleted);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "MainGameScene"; }

protected:
    // Starts Load and returns at once; the callback runs when the stage is ready.
    void Initialize(std::function<void()> callBackOnLoaded) override;
};

} // namespace Quorl
