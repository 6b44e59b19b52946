#pragma once
// Builds the stage for the stored stage number: instantiates its template,
// places the camera, connects the goal hole to the player ball.
//
// A stage that cannot be built (no such stage, a broken template, no hole,
// a colour index outside the colour sets) does not crash the game: the
// error names the file, is logged and kept in LoadError() for the screen.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/stage/StageData.h"

namespace Engine
{
class GameObject;
class Transform;
} // namespace Engine

namespace Quorl::Game
{
class CameraController;
class StageSettings;
} // namespace Quorl::Game

namespace Quorl::Game::Player
{
class PlayerBall;
}

namespace Quorl::Game::Stage
{

class Hole;

class StageManager : public Engine::Component
{
public:
    static constexpr const char* MainGameSceneName = "MainGame";

    // False when the stage could not be built (see LoadError).
    bool Initialize(Player::PlayerBall* playerBall, CameraController* camera);

    glm::vec3 GoalPosition() const;
    Hole* GetHole() const { return hole; }
    Engine::GameObject* StageObject() const { return stageObject; }
    const std::string& LoadError() const { return loadError; }

    // Builds the stage of `stageNumber` regardless of the scene's name (the
    // solver and tests); Initialize uses it in the MainGame scene.
    bool BuildStage(int stageNumber, CameraController* camera);

    StageSettings* Settings() const;
    // Of the stage last built: its hint line, its highest reachable number
    // and how many stage balls it started with.
    const std::string& Hint() const { return hint; }
    int TopNumber() const { return topNumber; }
    int StageBallCount() const { return stageBallCount; }
    void SetStageDataList(ContentReference<StageDataList> value) { stageDataList = std::move(value); }

    // Reports a stage error to whoever shows it (the UI); the error is logged in any case.
    static void SetErrorListener(std::function<void(const std::string&)> listener);

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "StageManager"; }

private:
    bool Fail(std::string error);

    ContentReference<StageDataList> stageDataList;
    Hole* hole = nullptr;
    ContentReference<StageSettings> stageSettings;
    Engine::Transform* cameraTransform = nullptr;
    Engine::GameObject* clearEffectObj = nullptr;
    Engine::GameObject* clearEffect2048Obj = nullptr;

    Engine::GameObject* stageObject = nullptr;
    std::string loadError;
    std::string hint;
    int topNumber = 0;
    int stageBallCount = 0;
};

} // namespace Quorl::Game::Stage
