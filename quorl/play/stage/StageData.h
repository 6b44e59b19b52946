#pragma once
// The stages in play order: each a template with where the camera starts and
// where it glides to. Stage numbers past the end wrap around.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Prefab.h"
#include "engine/core/FieldVisitor.h"
#include "quorl/play/content/StageContent.h"

namespace Quorl::Game::Stage
{

class StageData
{
public:
    ContentReference<Engine::Prefab> Prefab;
    glm::vec3 CameraPosition{0.f};
    glm::vec3 FocusPosition{0.f};
    // The close view of the finish, taken once the ball is within
    // FinishRadius of the goal (0: none, the camera stays at the focus).
    glm::vec3 FinishPosition{0.f};
    float FinishRadius = 0.f;
    // A remix of another stage's template: mirrored left to right, and/or
    // in another colour set (-1: the template's own).
    bool Mirror = false;
    int ColorIndex = -1;
    // One line shown when the stage starts (a new course element), or empty.
    std::string Hint;
    // The highest number a clear of this stage can reach (the third star).
    int TopNumber = 0;

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("Prefab", Prefab.Name);
        v.Field("CameraPosition", CameraPosition);
        v.Field("FocusPosition", FocusPosition);
        v.Field("FinishPosition", FinishPosition);
        v.Field("FinishRadius", FinishRadius);
        v.Field("Mirror", Mirror);
        v.Field("ColorIndex", ColorIndex);
        v.Field("Hint", Hint);
        v.Field("TopNumber", TopNumber);
    }
};

class StageDataList
{
public:
    std::vector<StageData> DataList;

    // The entry at `id`, or at `id` modulo the count past the end. Throws
    // std::out_of_range for an empty list or a negative id.
    const StageData& GetStageData(int id) const;

    void Visit(Engine::FieldVisitor& v) { v.Field("DataList", DataList); }

    std::string Validate() const
    {
        if (DataList.empty())
            return "DataList has no stages";
        for (std::size_t i = 0; i < DataList.size(); ++i)
            if (DataList[i].Prefab.Name.empty())
                return "DataList entry " + std::to_string(i) + " names no Prefab";
        return {};
    }
};

} // namespace Quorl::Game::Stage
