/*
 * Builds triangle meshes from formulas and caches one copy of each built-in shape. Round shapes
 * are a profile of radius and height points that AddLathe spins around the y axis, with AddDisc
 * closing open ends; the box, plane and quad write their vertices directly. AddLathe and AddDisc
 * append to the mesh they are given and offset their indices by the vertices already there, so one
 * shape can combine several parts. Primitive builds a shape on its first request and returns the
 * stored copy afterwards.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <cmath>
#include <memory>

#include <glm/gtc/constants.hpp>

namespace Engine
{
namespace
{

constexpr float Pi = glm::pi<float>();

// Splits the quad along its a-c diagonal. The indices are absolute, so callers add their own base
// first.
void AddQuadIndices(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    // a-b-c-d counter-clockwise seen from the front.
    mesh.Indices.insert(mesh.Indices.end(), {a, b, c, a, c, d});
}

// A surface of revolution around +y from a profile of (radius, y, normal) points.
struct ProfilePoint
{
    float Radius;
    float Y;
    glm::vec2 Normal; // (radial, y)
    float V;
};

// The profile's order decides which side is the front: walking up faces outwards, walking inwards
// faces up, walking down faces the axis. slices must be positive, since u divides by it.
void AddLathe(MeshData& mesh, const std::vector<ProfilePoint>& profile, int slices)
{
    auto base = static_cast<std::uint32_t>(mesh.Vertices.size());
    for (const auto& p : profile)
    {
        // One extra column repeats the first position with u = 1 instead of 0, so the texture
        // doesn't run backwards across the last slice. With 32 slices each ring has 33 vertices.
        for (int s = 0; s <= slices; ++s)
        {
            float u = static_cast<float>(s) / static_cast<float>(slices);
            float a = u * 2.f * Pi;
            float cs = std::cos(a), sn = std::sin(a);
            MeshVertex v;
            v.Position = {p.Radius * cs, p.Y, p.Radius * sn};
            v.Normal = glm::normalize(glm::vec3(p.Normal.x * cs, p.Normal.y, p.Normal.x * sn));
            v.UV = {u, p.V};
            mesh.Vertices.push_back(v);
        }
    }
    auto ring = static_cast<std::uint32_t>(slices + 1);
    // Adding to r instead of subtracting from size() keeps an empty profile from wrapping around.
    for (std::size_t r = 0; r + 1 < profile.size(); ++r)
    {
        for (int s = 0; s < slices; ++s)
        {
            auto i0 = base + static_cast<std::uint32_t>(r) * ring + static_cast<std::uint32_t>(s);
            auto i1 = i0 + ring;
            // Going up the profile and around +y (x towards z) faces outwards with this order.
            AddQuadIndices(mesh, i0, i1, i1 + 1, i0 + 1);
        }
    }
}

// The cap has its own rim vertices with a flat normal, so the edge against a side wall stays
// sharp.
void AddDisc(MeshData& mesh, float radius, float y, bool up, int slices)
{
    auto centre = static_cast<std::uint32_t>(mesh.Vertices.size());
    glm::vec3 n{0.f, up ? 1.f : -1.f, 0.f};
    mesh.Vertices.push_back({{0.f, y, 0.f}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= slices; ++s)
    {
        float a = static_cast<float>(s) / static_cast<float>(slices) * 2.f * Pi;
        float cs = std::cos(a), sn = std::sin(a);
        mesh.Vertices.push_back({{radius * cs, y, radius * sn}, n, {0.5f + 0.5f * cs, 0.5f + 0.5f * sn}});
    }
    for (int s = 0; s < slices; ++s)
    {
        auto a = centre + 1 + static_cast<std::uint32_t>(s);
        // Angles run from x towards z, which is clockwise seen from above, so an upward disc swaps
        // the two rim vertices.
        if (up)
            mesh.Indices.insert(mesh.Indices.end(), {centre, a + 1, a});
        else
            mesh.Indices.insert(mesh.Indices.end(), {centre, a, a + 1});
    }
}

} // namespace

const char* ToString(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::Sphere:
        return "Sphere";
    case PrimitiveType::Cube:
        return "Cube";
    case PrimitiveType::Cylinder:
        return "Cylinder";
    case PrimitiveType::Capsule:
        return "Capsule";
    case PrimitiveType::Plane:
        return "Plane";
    case PrimitiveType::Quad:
        return "Quad";
    case PrimitiveType::Cone:
        return "Cone";
    case PrimitiveType::Ring:
        return "Ring";
    }
    return "?";
}

// Compares with the ToString text, so both directions share one spelling. The match is exact:
// "sphere" gives nullopt. Ring must stay the last enumerator, or those after it are not tried.
std::optional<PrimitiveType> ParsePrimitiveType(std::string_view name)
{
    for (int i = 0; i <= static_cast<int>(PrimitiveType::Ring); ++i)
    {
        auto t = static_cast<PrimitiveType>(i);
        if (name == ToString(t))
            return t;
    }
    return std::nullopt;
}

MeshData MakeSphere(int slices, int stacks, float radius)
{
    MeshData mesh;
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= stacks; ++i)
    {
        float t = static_cast<float>(i) / static_cast<float>(stacks);
        // Latitude runs from the bottom pole to the top, which keeps the profile walking up. With
        // 20 stacks, i = 10 gives t = 0.5 and phi = 0, the equator.
        float phi = -Pi / 2.f + t * Pi;
        glm::vec2 n{std::cos(phi), std::sin(phi)};
        profile.push_back({radius * n.x, radius * n.y, n, t});
    }
    AddLathe(mesh, profile, slices);
    return mesh;
}

MeshData MakeCylinder(int slices, float radius, float halfHeight)
{
    MeshData mesh;
    AddLathe(mesh, {{radius, -halfHeight, {1.f, 0.f}, 0.f}, {radius, halfHeight, {1.f, 0.f}, 1.f}}, slices);
    AddDisc(mesh, radius, halfHeight, true, slices);
    AddDisc(mesh, radius, -halfHeight, false, slices);
    return mesh;
}

MeshData MakeCapsule(int slices, int stacks, float radius, float halfHeight)
{
    MeshData mesh;
    std::vector<ProfilePoint> profile;
    // halfHeight includes the rounded cap, so the cap centres sit this far from the middle: 1 -
    // 0.5 = 0.5 for the built-in capsule. When halfHeight is below the radius this clamps to 0,
    // which leaves a sphere.
    float straight = std::max(0.f, halfHeight - radius);
    int half = std::max(2, stacks / 2);
    for (int i = 0; i <= half; ++i)
    {
        float phi = -Pi / 2.f + static_cast<float>(i) / static_cast<float>(half) * (Pi / 2.f);
        glm::vec2 n{std::cos(phi), std::sin(phi)};
        profile.push_back({radius * n.x, -straight + radius * n.y, n, 0.f});
    }
    // Starts at the equator again: the last lower ring and this first upper ring form the straight
    // side between them.
    for (int i = 0; i <= half; ++i)
    {
        float phi = static_cast<float>(i) / static_cast<float>(half) * (Pi / 2.f);
        glm::vec2 n{std::cos(phi), std::sin(phi)};
        profile.push_back({radius * n.x, straight + radius * n.y, n, 0.f});
    }
    // V follows height, not the point's index, so the texture is spaced evenly along the axis.
    // With halfHeight 1, y = -0.5 gives 0.25.
    for (auto& p : profile)
        p.V = (p.Y + halfHeight) / (2.f * halfHeight);
    AddLathe(mesh, profile, slices);
    return mesh;
}

MeshData MakeCone(int slices, float radius, float height)
{
    MeshData mesh;
    // The side runs along (-radius, height), so its perpendicular is (height, radius). Radius 0.5
    // and height 2 give about (0.97, 0.24).
    glm::vec2 n = glm::normalize(glm::vec2(height, radius));
    float h = height / 2.f;
    // The tip keeps one vertex per column although they coincide, since each needs its own normal.
    AddLathe(mesh, {{radius, -h, n, 0.f}, {0.f, h, n, 1.f}}, slices);
    AddDisc(mesh, radius, -h, false, slices);
    return mesh;
}

MeshData MakeRing(int slices, float innerRadius, float outerRadius, float wallHeight)
{
    MeshData mesh;
    float top = wallHeight;
    // Outer wall, flat top, inner wall going down into the hole.
    AddLathe(mesh, {{outerRadius, 0.f, {1.f, 0.f}, 0.f}, {outerRadius, top, {1.f, 0.f}, 0.25f}}, slices);
    AddLathe(mesh, {{outerRadius, top, {0.f, 1.f}, 0.25f}, {innerRadius, top, {0.f, 1.f}, 0.75f}}, slices);
    // Walking down turns these faces towards the axis. This wall ends wallHeight below y = 0,
    // where the outer one starts.
    AddLathe(mesh, {{innerRadius, top, {-1.f, 0.f}, 0.75f}, {innerRadius, -wallHeight, {-1.f, 0.f}, 1.f}},
             slices);
    return mesh;
}

MeshData MakeBox(glm::vec3 size)
{
    MeshData mesh;
    glm::vec3 h = size * 0.5f;
    struct Face
    {
        // U cross V must equal N in each row, otherwise the face winds inwards.
        glm::vec3 N, U, V;
    };
    const std::array<Face, 6> faces{{
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    }};
    for (const auto& f : faces)
    {
        auto base = static_cast<std::uint32_t>(mesh.Vertices.size());
        const std::array<glm::vec2, 4> corners{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
        for (auto c : corners)
        {
            // For size 1, the first corner of the +x face is (1, 0, 0) + (0, 0, 1) + (0, -1, 0),
            // halved to (0.5, -0.5, 0.5).
            glm::vec3 p = (f.N + f.U * c.x + f.V * c.y) * h;
            mesh.Vertices.push_back({p, f.N, {(c.x + 1) / 2, (c.y + 1) / 2}});
        }
        AddQuadIndices(mesh, base, base + 1, base + 2, base + 3);
    }
    return mesh;
}

// divisions must be at least 1; 10 give 11 × 11 = 121 shared vertices. v grows as z falls, which
// makes the quads counter-clockwise from above.
MeshData MakePlane(float size, int divisions)
{
    MeshData mesh;
    for (int z = 0; z <= divisions; ++z)
        for (int x = 0; x <= divisions; ++x)
        {
            float u = static_cast<float>(x) / static_cast<float>(divisions);
            float v = static_cast<float>(z) / static_cast<float>(divisions);
            mesh.Vertices.push_back({{(u - 0.5f) * size, 0.f, (0.5f - v) * size}, {0, 1, 0}, {u, v}});
        }
    auto row = static_cast<std::uint32_t>(divisions + 1);
    for (int z = 0; z < divisions; ++z)
        for (int x = 0; x < divisions; ++x)
        {
            auto i = static_cast<std::uint32_t>(z) * row + static_cast<std::uint32_t>(x);
            AddQuadIndices(mesh, i, i + 1, i + 1 + row, i + row);
        }
    return mesh;
}

MeshData MakeQuad()
{
    MeshData mesh;
    glm::vec3 n{0, 0, -1};
    // Going up the left edge first makes the order counter-clockwise for a viewer on the -z side.
    mesh.Vertices = {{{-0.5f, -0.5f, 0}, n, {0, 0}},
                     {{-0.5f, 0.5f, 0}, n, {0, 1}},
                     {{0.5f, 0.5f, 0}, n, {1, 1}},
                     {{0.5f, -0.5f, 0}, n, {1, 0}}};
    AddQuadIndices(mesh, 0, 1, 2, 3);
    return mesh;
}

const MeshData& Primitive(PrimitiveType type)
{
    // A null slot marks a shape not built yet. The size must cover every enumerator, since at()
    // throws beyond it.
    static std::array<std::unique_ptr<MeshData>, 8> cache;
    auto& slot = cache.at(static_cast<std::size_t>(type));
    if (!slot)
    {
        switch (type)
        {
        case PrimitiveType::Sphere:
            slot = std::make_unique<MeshData>(MakeSphere(32, 20, 0.5f));
            break;
        case PrimitiveType::Cube:
            slot = std::make_unique<MeshData>(MakeBox({1, 1, 1}));
            break;
        case PrimitiveType::Cylinder:
            slot = std::make_unique<MeshData>(MakeCylinder(32, 0.5f, 1.f));
            break;
        case PrimitiveType::Capsule:
            slot = std::make_unique<MeshData>(MakeCapsule(32, 16, 0.5f, 1.f));
            break;
        case PrimitiveType::Plane:
            slot = std::make_unique<MeshData>(MakePlane(10.f, 10));
            break;
        case PrimitiveType::Quad:
            slot = std::make_unique<MeshData>(MakeQuad());
            break;
        case PrimitiveType::Cone:
            slot = std::make_unique<MeshData>(MakeCone(32, 0.5f, 2.f));
            break;
        case PrimitiveType::Ring:
            slot = std::make_unique<MeshData>(MakeRing(48, 0.35f, 0.5f, 0.05f));
            break;
        }
    }
    return *slot;
}

} // namespace Engine
