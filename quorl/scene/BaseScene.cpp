/*
 * Passes the scene loader's calls on to the virtual methods a scene overrides.
 */
#include "quorl/scene/BaseScene.h"

namespace Quorl::Common::SceneManage
{

void BaseScene::CallInitialization(SceneDataPtr data, std::function<void()> onCompleted)
{
    // Stored before Initialize runs, so an override can already read SceneData().
    sceneData = std::move(data);
    // The wrapper is never empty, so an override may invoke it unchecked even when onCompleted is
    // null.
    Initialize(
        [onCompleted = std::move(onCompleted)]
        {
            if (onCompleted)
                onCompleted();
        });
}

void BaseScene::CallLoadEnd()
{
    OnLoadEnded();
}

void BaseScene::Initialize(std::function<void()> callBackOnLoaded)
{
    if (callBackOnLoaded)
        callBackOnLoaded();
}

} // namespace Quorl::Common::SceneManage
