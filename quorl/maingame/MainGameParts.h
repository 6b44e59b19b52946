#pragma once
// What the main game scene hands the stage over to: the in-game UI scene's
// component and the stage's in-game manager. The gameplay's MainGameUiScene
// and InGameManager are taken as they are (GameplayParts below); stand-ins
// (tests, tools) implement the interfaces themselves.
#include <memory>

namespace Engine
{
class Camera;
class Component;
class Scene;
} // namespace Engine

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

// The UI of the added UI scene: a component implementing IMainGameUi, else
// the gameplay's MainGameUiScene; nullptr when there is neither.
std::unique_ptr<IMainGameUi, void (*)(IMainGameUi*)> FindMainGameUi(Engine::Scene* uiScene);
// The manager an editor reference points at: a component implementing
// IInGameManager, else the gameplay's InGameManager; nullptr otherwise.
std::unique_ptr<IInGameManager, void (*)(IInGameManager*)> AsInGameManager(Engine::Component* component);

} // namespace Quorl
