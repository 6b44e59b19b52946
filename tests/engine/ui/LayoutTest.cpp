/*
 * Checks the calculations behind the UI with direct calls on plain values: rectangle placement,
 * canvas scale, filled sprites, colour tags and the safe area. Most tests walk a table of named
 * cases, so a failure message carries the case's name or input. Filled shapes are judged by the
 * area, centroid and bounds of their triangles and not by exact vertices, which leaves the
 * triangulation free to change. Only the safe area test changes shared state, and it resets that
 * at its end.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/FillGeometry.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Screen.h"

using namespace Engine;
using namespace Engine::UI;

namespace
{

// Allows 0.001 per axis, since the results come from float arithmetic. The label names the failing
// case.
void ExpectVec(glm::vec2 actual, glm::vec2 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// Parent rectangle 400×200 around its own pivot at the centre.
const Rect Parent{{-200.f, -100.f}, {200.f, 100.f}};

} // namespace

TEST(RectLayout, PlacesRectanglesFromAnchorsPivotAndSizeDelta)
{
    struct Case
    {
        const char* Name;
        // The values are in the order anchor min, anchor max, pivot, anchored position, size
        // delta. Anchors and pivot are fractions, where y = 1 is the top.
        RectLayoutInput In;
        glm::vec2 PivotPosition; // in the parent's space
        glm::vec2 Min, Max;      // around the own pivot
    };
    // The size is the anchor span times the parent's size, plus the size delta. For the margin
    // case that is 400 - 20 by 200 - 40, or 380 by 160, which a centred pivot splits into ±190 and
    // ±80. With both anchors on one point the span is zero and the delta alone is the size.
    const Case cases[] = {
        {"centred fixed size",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}},
         {0, 0},
         {-50, -25},
         {50, 25}},
        {"offset from centre",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -10}, {100, 50}},
         {30, -10},
         {-50, -25},
         {50, 25}},
        {"top-left anchor, top-left pivot",
         {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}},
         {-190, 80},
         {0, -50},
         {100, 0}},
        {"bottom-right pivot", {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {60, 40}}, {200, -100}, {-60, 0}, {0, 40}},
        {"stretch over the parent",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
         {0, 0},
         {-200, -100},
         {200, 100}},
        {"stretch with a margin",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}},
         {0, 0},
         {-190, -80},
         {190, 80}},
        {"stretch horizontally, pivot bottom",
         {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 5}, {0, 30}},
         {0, 5},
         {-200, 0},
         {200, 30}},
        {"top band", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}}, {0, 100}, {-200, -60}, {200, 0}},
    };
    for (const auto& c : cases)
    {
        // The pivot position is in the parent's space, but the rectangle is relative to its own
        // pivot. Moving an element by its anchored position therefore changes only the first.
        RectPlacement p = PlaceRect(Parent, c.In);
        ExpectVec(p.PivotPosition, c.PivotPosition, c.Name);
        ExpectVec(p.LocalRect.Min, c.Min, c.Name);
        ExpectVec(p.LocalRect.Max, c.Max, c.Name);
    }
}

TEST(RectLayout, ScaleAndRotationAreAboutThePivot)
{
    // Scale comes first, then rotation, then the move to the pivot position. The point (10, 0)
    // becomes (20, 0), turns to (0, 20) and lands on (100, 70). Rotating first would apply the
    // factor 3 to it instead.
    glm::mat4 m = LocalToParentMatrix({100.f, 50.f}, 90.f, {2.f, 3.f});
    // The fourth component is 1 so that the matrix's translation applies to the point.
    auto apply = [&](glm::vec2 p) { return glm::vec2(m * glm::vec4(p, 0.f, 1.f)); };
    ExpectVec(apply({0, 0}), {100, 50}, "pivot stays");
    ExpectVec(apply({10, 0}), {100, 70}, "x scaled by 2 then turned to +y");
    ExpectVec(apply({0, 10}), {70, 50}, "y scaled by 3 then turned to -x");
}

TEST(CanvasScaler, BlendsWidthAndHeightLogarithmically)
{
    const glm::vec2 reference{750.f, 1334.f};
    struct Case
    {
        glm::vec2 Screen;
        float Match;
        float Expected;
    };
    // Match 0 uses the width ratio and match 1 the height ratio. At 1500 by 1334 the ratios are 2
    // and 1, and halfway in logarithms gives the square root of 2, about 1.414, where a linear
    // blend would give 1.5. A screen of size zero gives scale 1, not 0.
    const Case cases[] = {
        {{750, 1334}, 0.f, 1.f},  {{540, 960}, 0.f, 540.f / 750.f}, {{540, 960}, 1.f, 960.f / 1334.f},
        {{1500, 1334}, 0.f, 2.f}, {{1500, 1334}, 1.f, 1.f},         {{1500, 1334}, 0.5f, std::sqrt(2.f)},
        {{0, 0}, 0.5f, 1.f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ScaleWithScreenSize(c.Screen, reference, c.Match), c.Expected, 1e-4f)
            << c.Screen.x << "x" << c.Screen.y << " match " << c.Match;
}

namespace
{

struct FillStats
{
    float Area = 0.f;
    glm::vec2 Centroid{0.f};
    // Starting inside out lets the first point set both bounds. With no triangles they stay that
    // way.
    glm::vec2 Min{1e9f}, Max{-1e9f};
};

// Reads the vertices as a list of separate triangles. Overlapping triangles count twice in the
// area, so a matching area together with the bounds also speaks against overlaps.
FillStats Measure(const std::vector<SpriteVertex>& v)
{
    FillStats s;
    glm::vec2 weighted{0.f};
    // Written as i + 2 < size because size - 2 would wrap around for an empty vector.
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
    {
        glm::vec2 a(v[i].Position), b(v[i + 1].Position), c(v[i + 2].Position);
        // Half the cross product of two edges. The absolute value makes the winding of the
        // triangle irrelevant.
        float area = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.f;
        s.Area += area;
        // A triangle's centroid is the mean of its corners. Weighting it by area makes the total
        // independent of how the shape is split.
        weighted += area * (a + b + c) / 3.f;
        for (auto p : {a, b, c})
        {
            s.Min = glm::min(s.Min, p);
            s.Max = glm::max(s.Max, p);
        }
    }
    // Avoids dividing by zero when nothing was drawn, and the centroid then stays at the origin.
    if (s.Area > 0.f)
        s.Centroid = weighted / s.Area;
    return s;
}

} // namespace

TEST(FillAmount, CoversTheFilledPartOfTheRectangle)
{
    const Rect rect{{0.f, 0.f}, {200.f, 100.f}}; // area 20000, centre (100, 50)
    struct Case
    {
        const char* Name;
        FillSettings Fill;
        float Area;
        glm::vec2 Centroid;
    };
    // The number after the method is the edge where the fill starts: 0 left and 1 right for
    // horizontal, 0 bottom and 1 top for vertical, 0 bottom, 1 right and 2 top for radial. A
    // quarter from the left is 50 by 100, so its area is 5000 and its centroid is at x = 25.
    const Case cases[] = {
        {"horizontal from the left, 25%", {FillMethod::Horizontal, 0, 0.25f}, 5000.f, {25, 50}},
        {"horizontal from the right, 25%", {FillMethod::Horizontal, 1, 0.25f}, 5000.f, {175, 50}},
        {"vertical from the bottom, 40%", {FillMethod::Vertical, 0, 0.4f}, 8000.f, {100, 20}},
        {"vertical from the top, 50%", {FillMethod::Vertical, 1, 0.5f}, 10000.f, {100, 75}},
        {"full", {FillMethod::Horizontal, 0, 1.f}, 20000.f, {100, 50}},
        {"amount above 1 is clamped", {FillMethod::Horizontal, 0, 3.f}, 20000.f, {100, 50}},
        {"radial full", {FillMethod::Radial360, 2, 1.f}, 20000.f, {100, 50}},
        {"radial half from the top clockwise: right half",
         {FillMethod::Radial360, 2, 0.5f, true},
         10000.f,
         {150, 50}},
        {"radial half from the top anticlockwise: left half",
         {FillMethod::Radial360, 2, 0.5f, false},
         10000.f,
         {50, 50}},
        {"radial half from the bottom clockwise: left half",
         {FillMethod::Radial360, 0, 0.5f, true},
         10000.f,
         {50, 50}},
        {"radial quarter from the right anticlockwise: up to the top",
         {FillMethod::Radial360, 1, 0.25f, false},
         5000.f,
         {0, 0}},
    };
    for (const auto& c : cases)
    {
        std::vector<SpriteVertex> out;
        AppendFilledRect(rect, {{0, 0}, {1, 1}}, glm::vec4(1.f), c.Fill, out);
        FillStats s = Measure(out);
        EXPECT_NEAR(s.Area, c.Area, 1.f) << c.Name;
        // A centroid of (0, 0) in the table means it is not checked, as in the radial quarter row.
        // The others are rounded to whole units first, so a deviation below half a unit passes.
        if (c.Centroid != glm::vec2(0.f))
            ExpectVec(glm::round(s.Centroid), c.Centroid, c.Name);
        // Bounds catch geometry that spills over the sides even where area and centroid happen to
        // fit.
        EXPECT_GE(s.Min.x, -1e-3f) << c.Name;
        EXPECT_LE(s.Max.x, 200.001f) << c.Name;
    }
}

TEST(FillAmount, RadialQuarterFillsTheQuadrantAfterTheOrigin)
{
    const Rect rect{{0.f, 0.f}, {100.f, 100.f}};
    std::vector<SpriteVertex> out;
    AppendFilledRect(rect, {{0, 0}, {1, 1}}, glm::vec4(1.f), {FillMethod::Radial360, 2, 0.25f, true}, out);
    FillStats s = Measure(out);
    // A quarter of 100 by 100. Area alone would fit any quadrant, so the lower bounds below pin it
    // to the one clockwise from the top.
    EXPECT_NEAR(s.Area, 2500.f, 0.5f);
    EXPECT_GE(s.Min.x, 50.f - 1e-3f); // top-right quadrant only
    EXPECT_GE(s.Min.y, 50.f - 1e-3f);
}

TEST(FillAmount, NothingAtZeroAndUvsFollowTheCut)
{
    const Rect rect{{0.f, 0.f}, {200.f, 100.f}};
    std::vector<SpriteVertex> out;
    AppendFilledRect(rect, {{0, 0}, {1, 1}}, glm::vec4(1.f), {FillMethod::Horizontal, 0, 0.f}, out);
    // An amount of zero must add no vertices at all, not triangles of zero area.
    EXPECT_TRUE(out.empty());
    AppendFilledRect(rect, {{0, 0}, {1, 1}}, glm::vec4(1.f), {FillMethod::Horizontal, 0, 0.5f}, out);
    // Half the width should reach only u = 0.5. A value of 1 would mean the whole texture was
    // pressed into the filled half.
    float maxU = 0.f;
    for (const auto& v : out)
        maxU = std::max(maxU, v.UV.x);
    EXPECT_NEAR(maxU, 0.5f, 1e-4f); // the sprite is cut, not squeezed
}

TEST(RichText, ParsesColourTags)
{
    const glm::vec4 base{1.f};
    // The named yellow is not pure (1, 1, 0) but a slightly warmer shade.
    const glm::vec4 red{1, 0, 0, 1}, yellow{1.f, 0.922f, 0.016f, 1.f};
    struct Run
    {
        std::string Text;
        glm::vec4 Color;
    };
    struct Case
    {
        const char* Input;
        std::vector<Run> Expected;
    };
    // Nested colours return to the outer one at the closing tag. In the short form each hex digit
    // is doubled, so #f008 is ff, 00, 00, 88 with alpha 136/255, about 0.53. A tag with an unknown
    // colour stays as visible text together with its closing tag, while size, bold and italic tags
    // are removed from the text.
    const std::vector<Case> cases = {
        {"plain", {{"plain", base}}},
        {"<color=red>error</color>", {{"error", red}}},
        {"a <color=yellow>warn</color> b", {{"a ", base}, {"warn", yellow}, {" b", base}}},
        {"<color=#00ff00>g<color=red>r</color>g</color>",
         {{"g", {0, 1, 0, 1}}, {"r", red}, {"g", {0, 1, 0, 1}}}},
        {"<color=#f008>half</color>", {{"half", {1, 0, 0, 0x88 / 255.f}}}},
        {"<color=\"red\">q</color>", {{"q", red}}},
        {"unclosed <color=red>to the end", {{"unclosed ", base}, {"to the end", red}}},
        {"stray </color> stays", {{"stray </color> stays", base}}},
        {"<color=nosuch>x</color>", {{"<color=nosuch>x</color>", base}}},
        {"a < b > c", {{"a < b > c", base}}},
        {"<b>bold</b> <i>it</i>", {{"bold", base}, {" ", base}, {"it", base}}},
        {"<size=40>big</size>", {{"big", base}}},
        {"日本<color=red>語</color>", {{"日本", base}, {"語", red}}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        auto runs = ParseRichText(c.Input, base);
        std::string joined;
        // An ASSERT, because the loop below indexes both lists and would read past the end of the
        // shorter one.
        ASSERT_EQ(runs.size(), c.Expected.size()) << c.Input;
        for (std::size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ(runs[i].Text, c.Expected[i].Text) << c.Input;
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(runs[i].Color[k], c.Expected[i].Color[k], 1e-3f) << c.Input << " run " << i;
        }
    }
    // Bold is a flag on the run, so the text splits into two runs even though the colour is the
    // same.
    auto bold = ParseRichText("<b>x</b>y", base);
    ASSERT_EQ(bold.size(), 2u);
    EXPECT_TRUE(bold[0].Bold);
    EXPECT_FALSE(bold[1].Bold);
}

TEST(Screen, SafeAreaOverrideIsParsedAndClamped)
{
    std::string error;
    // The last two numbers are a width and height, not a corner: 60 + 840 puts the top at 900.
    auto area = Screen::ParseSafeArea("0,60,540,840", &error);
    // Must stop the test on failure, since the next lines dereference the optional.
    ASSERT_TRUE(area) << error;
    EXPECT_EQ(area->Min, glm::vec2(0, 60));
    EXPECT_EQ(area->Max, glm::vec2(540, 900));
    // Covers empty text, too few numbers, letters, a negative width, a fifth number and an empty
    // field. Each must be refused with a message that states the expected format.
    for (const char* bad : {"", "1,2,3", "a,b,c,d", "0,0,-5,10", "0,0,10,10,4", "0,,10,10"})
    {
        EXPECT_FALSE(Screen::ParseSafeArea(bad, &error)) << bad;
        EXPECT_NE(error.find("X,Y,WIDTH,HEIGHT"), std::string::npos);
    }
    // Reaches past the left and right of the screen. Those edges are pulled in to 0 and the screen
    // width, while 50 and 900 lie inside and stay.
    Screen::SetSafeAreaOverride(Rect{{-10.f, 50.f}, {5000.f, 900.f}});
    Rect r = Screen::SafeArea();
    EXPECT_EQ(r.Min, glm::vec2(0, 50));
    EXPECT_EQ(r.Max, glm::vec2(static_cast<float>(Screen::Width()), 900.f));
    // The override is static and would carry over into later tests. Without it the safe area is
    // the whole screen.
    Screen::SetSafeAreaOverride(std::nullopt);
    EXPECT_EQ(Screen::SafeArea().Max,
              glm::vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())));
}
