#pragma once
// Draws a mesh (a built-in primitive or custom data) with a material at its
// transform.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine
{

class MeshRenderer : public Component
{
public:
    MeshRenderer();

    PrimitiveType Primitive() const { return primitive; }
    void SetPrimitive(PrimitiveType type);
    // Custom geometry instead of the primitive (nullptr: back to the primitive).
    void SetMesh(std::shared_ptr<const MeshData> mesh);
    const MeshData& Mesh() const;

    const std::shared_ptr<Material>& SharedMaterial() const { return material; }
    void SetSharedMaterial(std::shared_ptr<Material> value)
    {
        material = std::move(value);
        ownsMaterial = false;
    }
    // This renderer's own material (copied from the shared one on first use).
    Material& GetMaterial();

    // Radius of the mesh bounds around the origin, in local units.
    float BoundingRadius() const { return boundingRadius; }
    // Device mesh handle, (re)created for the current device.
    MeshHandle Handle();

    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "MeshRenderer"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Release();
    PrimitiveType primitive = PrimitiveType::Cube;
    std::shared_ptr<const MeshData> custom;
    std::shared_ptr<Material> material;
    bool ownsMaterial = false;
    MeshHandle handle = 0;
    std::uint64_t generation = 0;
    float boundingRadius = 0.87f;
};

} // namespace Engine
