/*
 * Builds a stage from its list entry and joins its hole to the player ball. Initialize builds only
 * in the MainGame scene; elsewhere it works with a hole already in the loaded scenes. BuildStage
 * goes through list, entry, prefab, colours, mirroring and camera in that order and stops at the
 * first failure, which Fail stores, logs and passes to the listener. A failure can come after the
 * stage object was created, so StageObject() may be set even though the result is false.
 */
#include "quorl/play/stage/StageManager.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/SceneManager.h"
#include "quorl/play/camera/CameraController.h"
#include "quorl/play/shell/MainGameModel.h"
#include "quorl/play/stage/Hole.h"
#include "quorl/play/stage/StageBall.h"
#include "quorl/play/stage/StageMirror.h"
#include "quorl/play/stage/StageParent.h"
#include "quorl/play/stage/StageSettings.h"

namespace Quorl::Game::Stage
{
namespace
{
// One listener shared by all managers. The function-local static is constructed on first use, and
// returning a reference lets the setter replace it.
std::function<void(const std::string&)>& ErrorListener()
{
    static std::function<void(const std::string&)> listener;
    return listener;
}
} // namespace

void StageManager::SetErrorListener(std::function<void(const std::string&)> listener)
{
    ErrorListener() = std::move(listener);
}

StageSettings* StageManager::Settings() const
{
    return stageSettings.Get();
}

bool StageManager::Fail(std::string error)
{
    loadError = std::move(error);
    Engine::Log::Write(Engine::Log::Level::Error, loadError);
    if (ErrorListener())
        ErrorListener()(loadError);
    // Constant, so that callers can report an error and leave in one statement.
    return false;
}

bool StageManager::BuildStage(int stageNumber, CameraController* camera)
{
    std::string error;
    const StageDataList* list = stageDataList.Get(error);
    if (!list)
        return Fail("Stage list '" + stageDataList.Name + "': " + error);
    if (stageNumber < 1)
        return Fail(StageContent::RecordFile(stageDataList.Name).string() + ": stage " +
                    std::to_string(stageNumber) + ": stage numbers start at 1");
    const StageData* data = nullptr;
    try
    {
        // Stage numbers count from 1, list indices from 0: stage 1 is entry 0, and with 10 stages,
        // stage 11 wraps to entry 0 again.
        data = &list->GetStageData(stageNumber - 1);
    }
    catch (const std::out_of_range& e)
    {
        return Fail(StageContent::RecordFile(stageDataList.Name).string() + ": stage " +
                    std::to_string(stageNumber) + ": " + e.what());
    }
    const std::string file =
        data->Prefab.Name.empty() ? "(no prefab)" : StageContent::PrefabFile(data->Prefab.Name).string();
    Engine::Prefab* prefab = data->Prefab.Get(error);
    if (!prefab)
        return Fail("Stage " + std::to_string(stageNumber) + ": " + error);
    stageObject = prefab->Instantiate(GetTransform(), error);
    if (!stageObject)
        return Fail(file + ": " + error);
    auto* parent = stageObject->GetComponent<StageParent>();
    if (!parent)
        return Fail(file + ": the stage root has no StageParent");
    if (!parent->ColorError().empty())
        return Fail(file + ": " + parent->ColorError());
    // A negative index keeps the template's own colours, and a matching one needs no second pass.
    // Otherwise the index is set before ApplyColorSet, which takes no argument.
    if (data->ColorIndex >= 0 && data->ColorIndex != parent->ColorIndex())
    {
        parent->SetColorIndex(data->ColorIndex);
        if (!parent->ApplyColorSet())
            return Fail("Stage " + std::to_string(stageNumber) + " (" + file + " in colour set " +
                        std::to_string(data->ColorIndex) + "): " + parent->ColorError());
    }
    if (data->Mirror)
        MirrorStage(*stageObject->GetTransform());
    hint = data->Hint;
    topNumber = data->TopNumber;
    // Counted now, before any merge or fall removes balls.
    stageBallCount = static_cast<int>(stageObject->GetComponentsInChildren<StageBall>(true).size());
    if (cameraTransform)
        cameraTransform->SetPosition(data->CameraPosition);
    if (camera)
    {
        camera->SetFocusPosition(data->FocusPosition);
        camera->SetFinish(data->FinishPosition, data->FinishRadius);
    }
    // Checked last, so the camera, hint and counts already belong to this stage when the check
    // fails.
    if (stageObject->GetComponentsInChildren<Hole>().size() != 1)
        return Fail(file + ": a stage needs exactly one Hole, found " +
                    std::to_string(stageObject->GetComponentsInChildren<Hole>().size()));
    return true;
}

bool StageManager::Initialize(Player::PlayerBall* playerBall, CameraController* camera)
{
    loadError.clear();
    if (Engine::SceneManager::GetActiveScene()->Name() == MainGameSceneName)
    {
        if (!BuildStage(MainGameModel::Instance()->StageID(), camera))
            return false;
    }
    // A hole set through the visited field wins; otherwise the search picks up the one just built
    // or already placed in a scene.
    if (!hole)
        hole = Engine::FindObjectOfType<Hole>();
    if (!hole)
        return Fail("Stage: no Hole in the loaded scenes");
    // The reason for a failure lands in loadError, and the full message is put together from it
    // before Fail overwrites it.
    StageSettings* settings = stageSettings.Get(loadError);
    if (!settings)
        return Fail("StageSettings '" + stageSettings.Name + "': " + loadError);
    hole->SetPlayerBall(playerBall, settings, clearEffectObj, clearEffect2048Obj);
    return true;
}

glm::vec3 StageManager::GoalPosition() const
{
    // The origin stands in until a hole is known.
    return hole ? hole->GoalPosition() : glm::vec3(0.f);
}

void StageManager::Visit(Engine::FieldVisitor& v)
{
    ContentField(v, "stageDataList", stageDataList);
    v.Field("hole", hole);
    ContentField(v, "stageSettings", stageSettings);
    v.Field("cameraTransform", cameraTransform);
    v.Field("clearEffectObj", clearEffectObj);
    v.Field("clearEffect2048Obj", clearEffect2048Obj);
}

} // namespace Quorl::Game::Stage
