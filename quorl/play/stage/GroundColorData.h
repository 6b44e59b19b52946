#pragma once
// Colour sets of the stages: the striped grass, the plain parts (borders,
// rails), the hole's rim and the cones change together.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/render/Material.h"

namespace Quorl::Game::Stage
{

class GroundColorData
{
public:
    using MaterialPtr = std::shared_ptr<Engine::Material>;

    const MaterialPtr& StripeMaterial() const { return stripeMaterial; }
    void SetStripeMaterial(MaterialPtr value) { stripeMaterial = std::move(value); }
    const MaterialPtr& SimpleMaterial() const { return simpleMaterial; }
    void SetSimpleMaterial(MaterialPtr value) { simpleMaterial = std::move(value); }
    const MaterialPtr& HoleMaterial() const { return holeMaterial; }
    void SetHoleMaterial(MaterialPtr value) { holeMaterial = std::move(value); }
    const MaterialPtr& ConeMaterial() const { return coneMaterial; }
    void SetConeMaterial(MaterialPtr value) { coneMaterial = std::move(value); }

    void Visit(Engine::FieldVisitor& v)
    {
        VisitMaterial(v, "StripeMaterial", stripeMaterial);
        VisitMaterial(v, "SimpleMaterial", simpleMaterial);
        VisitMaterial(v, "HoleMaterial", holeMaterial);
        VisitMaterial(v, "ConeMaterial", coneMaterial);
    }

private:
    static void VisitMaterial(Engine::FieldVisitor& v, std::string_view name, MaterialPtr& material)
    {
        // A fresh material per record: copies made while reading must not share it.
        material =
            material ? std::make_shared<Engine::Material>(*material) : std::make_shared<Engine::Material>();
        v.Field(name, *material);
    }

    MaterialPtr stripeMaterial = std::make_shared<Engine::Material>();
    MaterialPtr simpleMaterial = std::make_shared<Engine::Material>();
    MaterialPtr holeMaterial = std::make_shared<Engine::Material>();
    MaterialPtr coneMaterial = std::make_shared<Engine::Material>();
};

class GroundColorDataList
{
public:
    std::vector<GroundColorData> groundColorList;

    std::size_t Count() const { return groundColorList.size(); }
    // Throws std::out_of_range naming the index and the count.
    const GroundColorData& GetColorData(int index) const;

    void Visit(Engine::FieldVisitor& v) { v.Field("groundColorList", groundColorList); }

    std::string Validate() const
    {
        return groundColorList.empty() ? "groundColorList has no colour sets" : "";
    }
};

} // namespace Quorl::Game::Stage
