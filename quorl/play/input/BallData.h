#pragma once
// The look of each ball value: size and surface. BallDataList is indexed by
// the BallNumber value and needs one entry per value (11).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/render/Material.h"

namespace Quorl::Game::Input
{

class BallData
{
public:
    int Number = 2; // the label's number, for the editor
    float SizeRate = 1.f;
    std::shared_ptr<Engine::Material> Material = std::make_shared<Engine::Material>();
    // Colour of the number drawn on the ball.
    glm::vec4 NumberColor{1.f};
    // Font size of the number in the model's units (0: keep the label's).
    float NumberSize = 0.f;

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("Number", Number);
        v.Field("SizeRate", SizeRate);
        // A fresh material per record: copies made while reading must not share it.
        Material =
            Material ? std::make_shared<Engine::Material>(*Material) : std::make_shared<Engine::Material>();
        v.Field("Material", *Material);
        v.Field("NumberColor", NumberColor);
        v.Field("NumberSize", NumberSize);
    }
};

class BallDataList
{
public:
    static constexpr std::size_t RequiredCount = 11;

    std::vector<BallData> DataList;

    void Visit(Engine::FieldVisitor& v) { v.Field("DataList", DataList); }

    std::string Validate() const
    {
        if (DataList.size() < RequiredCount)
            return "DataList has " + std::to_string(DataList.size()) + " entries, one per ball value (" +
                   std::to_string(RequiredCount) + ") is needed";
        return {};
    }
};

} // namespace Quorl::Game::Input
