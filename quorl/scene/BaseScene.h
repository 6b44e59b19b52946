#pragma once
// Base of the scene components: the one component of a scene that the scene
// loader initialises one frame after the scene has loaded, and tells when the
// change is over (after the loading view, when one is shown).
#include <functional>

#include "engine/core/Component.h"
#include "quorl/scene/BaseSceneData.h"

namespace Quorl::Common::SceneManage
{

class BaseScene : public Engine::Component
{
public:
    const SceneDataPtr& SceneData() const { return sceneData; }

    // Stores the data, then runs Initialize with a callback that invokes `onCompleted`.
    void CallInitialization(SceneDataPtr data, std::function<void()> onCompleted);
    // Runs OnLoadEnded.
    void CallLoadEnd();

protected:
    // The scene prepares itself and invokes `callBackOnLoaded` when ready.
    // Default: ready at once.
    virtual void Initialize(std::function<void()> callBackOnLoaded);
    virtual void OnLoadEnded() {}

    SceneDataPtr sceneData;
};

} // namespace Quorl::Common::SceneManage
