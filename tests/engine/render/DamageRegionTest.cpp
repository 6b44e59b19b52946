/*
 * Checks the pixel bookkeeping for partial redraws: how DamageRegion merges added boxes, and how
 * ProjectedBox turns points into a pixel box. Most cases sit in tables of input and exact expected
 * output, with a label that is printed on failure. A box is written as its low corner, then its
 * high corner.
 */
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/DamageRegion.h"
#include "engine/render/PixelBox.h"

using Engine::DamageRegion;
using Engine::PixelBox;

// Boxes that overlap or touch become one; apart they stay apart; past the
// limit the pair whose union wastes least is merged.
TEST(DamageRegion, MergesTouchingBoxesAndKeepsAtMostTheLimit)
{
    struct Case
    {
        const char* what;
        std::vector<PixelBox> added;
        std::vector<PixelBox> boxes;
    };
    // In the third-box case the last box overlaps only {15, 0, 20, 40}, but their union {0, 0, 40,
    // 40} covers the other two. In the last case the limit is six: merging the boxes at 500 and
    // 503 wastes 2 pixels (10 - 4 - 4), while boxes 100 apart would waste 196.
    const Case cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"sharing an edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"empty adds nothing", {{0, 0, 10, 10}, {5, 5, 5, 9}}, {{0, 0, 10, 10}}},
        {"a union that reaches a third box takes it in",
         {{0, 0, 10, 10}, {30, 0, 40, 10}, {15, 0, 20, 40}, {0, 20, 40, 30}},
         {{0, 0, 40, 40}}},
        {"seven apart: the closest pair merges",
         {{0, 0, 2, 2},
          {100, 0, 102, 2},
          {200, 0, 202, 2},
          {300, 0, 302, 2},
          {400, 0, 402, 2},
          {500, 0, 502, 2},
          {503, 0, 505, 2}},
         {{0, 0, 2, 2},
          {100, 0, 102, 2},
          {200, 0, 202, 2},
          {300, 0, 302, 2},
          {400, 0, 402, 2},
          {500, 0, 505, 2}}},
    };
    for (const Case& c : cases)
    {
        DamageRegion region;
        for (const PixelBox& b : c.added)
            region.Add(b);
        EXPECT_EQ(region.Boxes(), c.boxes) << c.what;
        // The expected boxes are disjoint, so their sum counts no pixel twice.
        std::int64_t area = 0;
        for (const PixelBox& b : c.boxes)
            area += b.Area();
        EXPECT_EQ(region.Area(), area) << c.what;
    }
}

TEST(DamageRegion, EncloseReturnsTheOneBoxHoldingTheWholeBox)
{
    DamageRegion region;
    region.Add({0, 0, 10, 10});
    region.Add({50, 50, 60, 60});
    // This box overlaps the first one and meets the second along y = 50, so all three become one.
    const PixelBox& box = region.Enclose({8, 8, 52, 50});
    EXPECT_EQ(box, (PixelBox{0, 0, 60, 60})) << "the union reaches the second box too";
    EXPECT_EQ(region.Boxes().size(), 1u);
}

// The pixels a draw can touch, a pixel wider for multisampled edges, inside
// its viewport; a point at or behind the eye gives the whole viewport.
TEST(ProjectedBox, CoversTheProjectedPointsInTheViewport)
{
    const PixelBox viewport{100, 50, 300, 250}; // 200 x 200
    const glm::mat4 ortho = glm::ortho(-1.f, 1.f, -1.f, 1.f, -5.f, 5.f);
    const glm::mat4 perspective = glm::perspective(1.f, 1.f, 0.1f, 100.f);
    struct Case
    {
        const char* what;
        glm::mat4 clipFromLocal;
        std::vector<glm::vec3> points;
        PixelBox box;
    };
    // Clip -1 to 1 spans 200 pixels, so x = -0.5 and 0.5 land on 150 and 250, and the extra pixel
    // gives 149 and 251. Clip y grows with pixel y: 0 to 0.1 becomes 150 to 160, widened to 149
    // and 161. Clamping comes last, which leaves the sliver from 299 to 300.
    const Case cases[] = {
        {"centre quarter", ortho, {{-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}}, {149, 99, 251, 201}},
        {"off the right edge: clamped", ortho, {{0.5f, -0.1f, 0.f}, {3.f, 0.1f, 0.f}}, {249, 139, 300, 161}},
        {"wholly outside: a sliver at the edge",
         ortho,
         {{2.f, 0.f, 0.f}, {3.f, 0.1f, 0.f}},
         {299, 149, 300, 161}},
        {"in front of a perspective eye", perspective, {{0.f, 0.f, -10.f}}, {199, 149, 201, 151}},
        {"behind the eye", perspective, {{0.f, 0.f, -10.f}, {0.f, 0.f, 1.f}}, viewport},
        {"nothing", ortho, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Engine::ProjectedBox(c.clipFromLocal, c.points, viewport), c.box) << c.what;
}
