#pragma once
// What the main game scene hands the stage over to. The in-game UI scene's
// component (MainGameUiScene) and the stage's in-game manager (InGameManager)
// implement these; MainGameScene finds the first in the added UI scene and
// holds the second as an editor reference.
namespace Engine
{
class Camera;
}

namespace Quorl
{

class IMainGameUi
{
public:
    virtual ~IMainGameUi() = default;
    // Prepares the UI for the stage in MainGameModel (label "STAGE" + number, ...).
    virtual void Initialize(Engine::Camera* mainCamera) = 0;
};

class IInGameManager
{
public:
    virtual ~IInGameManager() = default;
    // Builds the stage and starts play.
    virtual void Initialize(IMainGameUi& mainGameUi) = 0;
};

} // namespace Quorl
