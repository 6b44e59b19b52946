/*
 * Keeps a renderer's geometry, material and device mesh in step. A custom mesh takes precedence
 * over the primitive, whose device handle is shared between renderers. Handles are made on demand
 * and tied to the device generation, so one from a replaced device is dropped without being
 * destroyed. The material stays shared until GetMaterial makes a private copy.
 */
#include "engine/render/MeshRenderer.h"

#include <array>

#include "engine/render/ComponentList.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine
{
namespace
{

// Compares squared lengths and takes one root at the end: a unit cube gives sqrt(0.75), about
// 0.87, and an empty mesh 0.
float Radius(const MeshData& mesh)
{
    float r2 = 0.f;
    for (const auto& v : mesh.Vertices)
        r2 = std::max(r2, glm::dot(v.Position, v.Position));
    return std::sqrt(r2);
}

// Device meshes of the primitives, shared by every renderer.
MeshHandle PrimitiveHandle(PrimitiveType type)
{
    static std::array<MeshHandle, 8> handles{};
    static std::uint64_t generation = 0;
    if (generation != Graphics::DeviceGeneration())
    {
        handles.fill(0);
        generation = Graphics::DeviceGeneration();
    }
    auto& h = handles.at(static_cast<std::size_t>(type));
    if (h == 0)
        h = Graphics::Device().CreateMesh(Engine::Primitive(type));
    return h;
}

} // namespace

MeshRenderer::MeshRenderer()
    : material(Material::Create(glm::vec4(1.f), "Default-Material"))
{
    boundingRadius = Radius(Engine::Primitive(primitive));
}

std::shared_ptr<Material> Material::Create(glm::vec4 color, std::string name)
{
    auto m = std::make_shared<Material>();
    m->Color = color;
    m->Name = std::move(name);
    return m;
}

void MeshRenderer::SetPrimitive(PrimitiveType type)
{
    primitive = type;
    if (!custom)
        boundingRadius = Radius(Engine::Primitive(type));
}

void MeshRenderer::SetMesh(std::shared_ptr<const MeshData> mesh)
{
    // Must come before custom changes: the handle belongs to the old mesh, and Handle would go on
    // returning it.
    Release();
    custom = std::move(mesh);
    boundingRadius = Radius(Mesh());
}

const MeshData& MeshRenderer::Mesh() const
{
    return custom ? *custom : Engine::Primitive(primitive);
}

Material& MeshRenderer::GetMaterial()
{
    if (!ownsMaterial)
    {
        // The copy still points at the same texture object; only the material's own fields become
        // private.
        material = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
        ownsMaterial = true;
    }
    return *material;
}

MeshHandle MeshRenderer::Handle()
{
    if (!custom)
        return PrimitiveHandle(primitive);
    if (handle == 0 || generation != Graphics::DeviceGeneration())
    {
        handle = Graphics::Device().CreateMesh(*custom);
        generation = Graphics::DeviceGeneration();
    }
    return handle;
}

void MeshRenderer::Release()
{
    // On a newer device the same number may name another mesh, so a stale handle is only
    // forgotten.
    if (handle != 0 && generation == Graphics::DeviceGeneration())
        Graphics::Device().DestroyMesh(handle);
    handle = 0;
}

void MeshRenderer::Visit(FieldVisitor& v)
{
    v.Field("primitive", primitive);
    if (!material)
        material = std::make_shared<Material>();
    // A prefab's material belongs to this renderer.
    Material& m = GetMaterial();
    v.Field("material", m);
    // The visitor may have written primitive directly; the setter brings the bounding radius up to
    // date.
    SetPrimitive(primitive);
}

void MeshRenderer::OnEnable()
{
    ComponentList<MeshRenderer>::Add(this);
}

void MeshRenderer::OnDisable()
{
    ComponentList<MeshRenderer>::Remove(this);
}

void MeshRenderer::OnDestroy()
{
    Release();
}

} // namespace Engine
