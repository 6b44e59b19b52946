/*
 * Builds the triangles of the built-in primitives and maps them to and from their names. Cube,
 * Plane and Quad are written out corner by corner, while the round ones turn a (radius, y) profile
 * around the y axis in Revolve, with Arc supplying the curved profiles. PrimitiveTriangles builds
 * each mesh on first request and keeps it in a static cache indexed by the enumerator's value.
 */
#include "engine/physics/native/PrimitiveMesh.h"

#include <array>
#include <cmath>
#include <numbers>

namespace Engine::Physics
{
namespace
{

// The size of this table also sizes the mesh cache, so a new primitive needs an entry here as well
// as a case in Build.
constexpr std::array<std::pair<std::string_view, Primitive>, 7> Names{{
    {"Cube", Primitive::Cube},
    {"Sphere", Primitive::Sphere},
    {"Capsule", Primitive::Capsule},
    {"Cylinder", Primitive::Cylinder},
    {"Cone", Primitive::Cone},
    {"Plane", Primitive::Plane},
    {"Quad", Primitive::Quad},
}};

constexpr int Segments = 24;
constexpr int Rings = 12;

void AddQuad(TriangleMesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    // The corners must go round the edge in order, since the quad is split along the diagonal from
    // a to c.
    m.Indices.insert(m.Indices.end(), {a, b, c, a, c, d});
}

std::uint32_t Add(TriangleMesh& m, glm::vec3 p)
{
    m.Positions.push_back(p);
    return static_cast<std::uint32_t>(m.Positions.size() - 1);
}

TriangleMesh Cube()
{
    TriangleMesh m;
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 (binary 101) is (0.5,
    // −0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        Add(m, {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    // Corners are ordered so that the face normal points outwards: 0, 2, 3 gives −z.
    AddQuad(m, 0, 2, 3, 1); // -z
    AddQuad(m, 4, 5, 7, 6); // +z
    AddQuad(m, 0, 4, 6, 2); // -x
    AddQuad(m, 1, 3, 7, 5); // +x
    AddQuad(m, 0, 1, 5, 4); // -y
    AddQuad(m, 2, 6, 7, 3); // +y
    return m;
}

// A surface of revolution around y through the given (radius, y) profile,
// closed at both ends by the first and last profile points when their radius is 0.
TriangleMesh Revolve(const std::vector<glm::vec2>& profile)
{
    // The profile needs at least one point. Point s of row r gets index r × Segments + s, which
    // the index sums below rely on, so the rows must be added before the cap centres.
    TriangleMesh m;
    const auto rows = static_cast<std::uint32_t>(profile.size());
    for (const auto& p : profile)
        for (int s = 0; s < Segments; ++s)
        {
            const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(s) / Segments;
            Add(m, {p.x * std::cos(a), p.y, p.x * std::sin(a)});
        }
    // Written as r + 1 < rows because the values are unsigned and rows − 1 would wrap for an empty
    // profile.
    for (std::uint32_t r = 0; r + 1 < rows; ++r)
        for (std::uint32_t s = 0; s < Segments; ++s)
        {
            // The last segment joins back to the first: 23 is followed by 0.
            const std::uint32_t n = (s + 1) % Segments;
            AddQuad(m, r * Segments + s, r * Segments + n, (r + 1) * Segments + n, (r + 1) * Segments + s);
        }
    // Caps (a fan; degenerate when the end radius is 0, which is harmless for collision).
    const std::uint32_t bottom = Add(m, {0.f, profile.front().y, 0.f});
    const std::uint32_t top = Add(m, {0.f, profile.back().y, 0.f});
    for (std::uint32_t s = 0; s < Segments; ++s)
    {
        const std::uint32_t n = (s + 1) % Segments;
        m.Indices.insert(m.Indices.end(), {bottom, n, s});
        m.Indices.insert(m.Indices.end(), {top, (rows - 1) * Segments + s, (rows - 1) * Segments + n});
    }
    return m;
}

std::vector<glm::vec2> Arc(float radius, float centreY, float fromAngle, float toAngle, int steps)
{
    std::vector<glm::vec2> out;
    // Both ends are included, so steps + 1 points come out; steps must not be 0.
    for (int i = 0; i <= steps; ++i)
    {
        const float a = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({radius * std::cos(a), centreY + radius * std::sin(a)});
    }
    return out;
}

TriangleMesh Build(Primitive primitive)
{
    constexpr float halfPi = std::numbers::pi_v<float> / 2.f;
    switch (primitive)
    {
    case Primitive::Cube:
        return Cube();
    case Primitive::Sphere:
        return Revolve(Arc(0.5f, 0.f, -halfPi, halfPi, Rings));
    case Primitive::Capsule:
    {
        // Each half circle gives 7 points. The lower one ends at y = −0.5 and the upper one starts
        // at y = 0.5 with the same radius, so the strip between those two rows becomes the
        // straight wall.
        auto profile = Arc(0.5f, -0.5f, -halfPi, 0.f, Rings / 2);
        auto upper = Arc(0.5f, 0.5f, 0.f, halfPi, Rings / 2);
        profile.insert(profile.end(), upper.begin(), upper.end());
        return Revolve(profile);
    }
    case Primitive::Cylinder:
        return Revolve({{0.5f, -1.f}, {0.5f, 1.f}});
    case Primitive::Cone:
        // The second row has radius 0: its 24 points coincide at the apex.
        return Revolve({{0.5f, -0.5f}, {0.f, 0.5f}});
    case Primitive::Plane:
    {
        TriangleMesh m;
        Add(m, {-5.f, 0.f, -5.f});
        Add(m, {5.f, 0.f, -5.f});
        Add(m, {5.f, 0.f, 5.f});
        Add(m, {-5.f, 0.f, 5.f});
        AddQuad(m, 0, 3, 2, 1);
        return m;
    }
    case Primitive::Quad:
    {
        TriangleMesh m;
        Add(m, {-0.5f, -0.5f, 0.f});
        Add(m, {0.5f, -0.5f, 0.f});
        Add(m, {0.5f, 0.5f, 0.f});
        Add(m, {-0.5f, 0.5f, 0.f});
        AddQuad(m, 0, 3, 2, 1);
        return m;
    }
    }
    return {};
}

} // namespace

std::optional<Primitive> ParsePrimitive(std::string_view name)
{
    for (const auto& [text, value] : Names)
        if (text == name)
            return value;
    return std::nullopt;
}

const char* PrimitiveName(Primitive primitive)
{
    for (const auto& [text, value] : Names)
        if (value == primitive)
            return text.data();
    return "?";
}

// The returned reference stays valid until the program ends, because a filled slot is not
// replaced. A value outside the enumeration makes at() throw.
const TriangleMesh& PrimitiveTriangles(Primitive primitive)
{
    static std::array<std::optional<TriangleMesh>, Names.size()> cache;
    auto& slot = cache.at(static_cast<std::size_t>(primitive));
    if (!slot)
        slot = Build(primitive);
    return *slot;
}

} // namespace Engine::Physics
