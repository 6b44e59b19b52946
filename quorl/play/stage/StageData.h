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

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("Prefab", Prefab.Name);
        v.Field("CameraPosition", CameraPosition);
        v.Field("FocusPosition", FocusPosition);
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
