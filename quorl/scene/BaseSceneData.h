#pragma once
// Data handed to a scene when the scene loader changes to it. The game
// passes none; the fields are kept for scenes that want them.
#include <memory>

namespace Quorl::Common::SceneManage
{

class BaseSceneData
{
public:
    virtual ~BaseSceneData() = default;

    float averageClearTime = 0.f;
    int clearStageCount = 0;
};

class GameSceneData : public BaseSceneData
{
};

// None is nullptr.
using SceneDataPtr = std::shared_ptr<BaseSceneData>;

} // namespace Quorl::Common::SceneManage
