// The numbers on the balls read on every ball of the game's colour table:
// the digits against the ball, or against the ring drawn around them, reach
// 4.5:1; the ring never vanishes and far labels keep their size on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/json/JsonUtility.h"
#include "engine/render/TextMesh.h"
#include "quorl/play/input/BallData.h"
#include "quorl/play/player/NumberStyle.h"

namespace Quorl::Game::Player
{
namespace
{

TEST(NumberStyleTest, ContrastMatchesTheReferenceFormula)
{
    struct Case
    {
        glm::vec3 a, b;
        float ratio;
    } cases[] = {
        {{1, 1, 1}, {0, 0, 0}, 21.f},
        {{1, 1, 1}, {1, 1, 1}, 1.f},
        {{1, 1, 1}, {0.4666f, 0.4666f, 0.4666f}, 4.48f}, // #777 on white, just short of 4.5
        {{1, 1, 1}, {1.f, 0.8f, 0.2f}, 1.51f},           // white on gold: the faint case seen in play
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(NumberStyle::Contrast(c.a, c.b), c.ratio, 0.02f);
        EXPECT_NEAR(NumberStyle::Contrast(c.b, c.a), c.ratio, 0.02f) << "symmetric";
    }
}

TEST(NumberStyleTest, EveryBallOfTheColourTableReads)
{
    const auto file = std::filesystem::path(QUORL_CONTENT_DIR) / "Stages" / "BallDataList.json";
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    const auto list = Engine::JsonUtility::FromJson<Input::BallDataList>(text.str());
    ASSERT_EQ(list.Validate(), "");
    for (const Input::BallData& ball : list.DataList)
    {
        const glm::vec3 digits{ball.NumberColor};
        const glm::vec3 surface{ball.Material->Color};
        const glm::vec4 ring = NumberStyle::OutlineColor(ball.NumberColor);
        // The ring is opaque, so the digits' edge is seen against it.
        EXPECT_EQ(ring.a, 1.f);
        const float best =
            std::max(NumberStyle::Contrast(digits, surface), NumberStyle::Contrast(digits, glm::vec3(ring)));
        EXPECT_GE(best, 4.5f) << "ball " << ball.Number;
    }
}

TEST(NumberStyleTest, AppliedStyleCarriesRingAndSizeFloor)
{
    Engine::TextMesh label;
    NumberStyle::Apply(label, {1.f, 1.f, 1.f, 1.f});
    EXPECT_EQ(label.Color, glm::vec4(1.f));
    EXPECT_GT(label.OutlineWidth, 0.f);
    EXPECT_LT(NumberStyle::Luminance(glm::vec3(label.OutlineColor)), 0.05f) << "dark ring behind white";
    // 0.73 em digits at the floor stand at least 14 pixels tall.
    EXPECT_GE(label.MinPixelHeight * 0.73f, 14.f);
    NumberStyle::Apply(label, {0.25f, 0.22f, 0.2f, 1.f});
    EXPECT_GT(NumberStyle::Luminance(glm::vec3(label.OutlineColor)), 0.8f) << "light ring behind dark";
}

} // namespace
} // namespace Quorl::Game::Player
