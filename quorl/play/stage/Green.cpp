/*
 * Derives the local scale and position of a green's strips and rails from four extents, and those
 * of a dent from its depth. Each value is computed from the arguments alone, so sizing the same
 * object again does not accumulate. Transforms left null are skipped, and axes not written here
 * keep their template values.
 */
#include "quorl/play/stage/Green.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"

namespace Quorl::Game::Stage
{
namespace
{
// Sets one axis (0 x, 1 y, 2 z) of the local position or scale.
void SetPositionAxis(Engine::Transform* t, int axis, float value)
{
    glm::vec3 p = t->LocalPosition();
    p[axis] = value;
    t->SetLocalPosition(p);
}

void SetScaleAxis(Engine::Transform* t, int axis, float value)
{
    glm::vec3 s = t->LocalScale();
    s[axis] = value;
    t->SetLocalScale(s);
}

constexpr int X = 0;
constexpr int Y = 1;
constexpr int Z = 2;
} // namespace

void Green::SetSize(float r, float l, float f, float b)
{
    // The extents are halved before use: r = 1 gives rh = 0.5, so the right strip gets X scale 0.5
    // and centre 1.25, which on a unit-wide mesh covers 1 to 1.5, and its rail sits at 1.45.
    const float rh = r * 0.5f;
    const float lh = l * 0.5f;
    const float fh = f * 0.5f;
    const float bh = b * 0.5f;

    if (right)
    {
        SetScaleAxis(right, X, rh);
        SetPositionAxis(right, X, rh * 0.5f + 1.f);
    }
    if (handRailR)
        SetPositionAxis(handRailR, X, rh + 0.95f);
    if (left)
    {
        // Left and front lie on the negative side, and their scale is negative too, which mirrors
        // the strip.
        SetScaleAxis(left, X, -lh);
        SetPositionAxis(left, X, -(lh * 0.5f + 1.f));
    }
    if (handRailL)
        SetPositionAxis(handRailL, X, -(lh + 0.95f));
    if (front)
    {
        SetScaleAxis(front, Z, -fh);
        SetPositionAxis(front, Z, -(fh * 0.5f + 1.f));
    }
    if (handRailF)
        SetPositionAxis(handRailF, Z, -(fh + 0.95f));
    if (back)
    {
        SetScaleAxis(back, Z, bh);
        SetPositionAxis(back, Z, bh * 0.5f + 1.f);
    }
    if (handRailB)
        SetPositionAxis(handRailB, Z, bh + 0.95f);

    for (Engine::Transform* rail : {handRailR, handRailL})
    {
        if (!rail)
            continue;
        // The side rails span both end strips plus the centre's 2 units: fh = 1 and bh = 0.5 give
        // length 3.5 centred at -0.25, so from -2 to 1.5.
        SetScaleAxis(rail, Z, fh + 2.f + bh);
        SetPositionAxis(rail, Z, (bh - fh) * 0.5f);
    }
    const float w = rh + 2.f + lh;
    const float c = (rh - lh) * 0.5f;
    for (Engine::Transform* strip : {handRailF, handRailB, front, back})
    {
        if (!strip)
            continue;
        SetScaleAxis(strip, X, w);
        SetPositionAxis(strip, X, c);
    }
}

void Green::Visit(Engine::FieldVisitor& v)
{
    v.Field("front", front);
    v.Field("back", back);
    v.Field("right", right);
    v.Field("left", left);
    v.Field("handRailF", handRailF);
    v.Field("handRailB", handRailB);
    v.Field("handRailR", handRailR);
    v.Field("handRailL", handRailL);
}

void Dent::SetDepth(float depth)
{
    if (!dent)
        return;
    SetScaleAxis(dent, Y, depth);
    SetPositionAxis(dent, Y, -0.5f - depth);
}

void Dent::Visit(Engine::FieldVisitor& v)
{
    v.Field("dent", dent);
}

} // namespace Quorl::Game::Stage
