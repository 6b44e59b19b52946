// The formulas and rules of the gameplay as tables of cases.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "quorl/play/camera/CameraController.h"
#include "quorl/play/flow/RestRule.h"
#include "quorl/play/input/BallData.h"
#include "quorl/play/player/BallNumber.h"
#include "quorl/play/player/BallShotData.h"
#include "quorl/play/player/PowerGauge.h"
#include "quorl/play/player/ShotMath.h"
#include "quorl/play/player/Vector2Extension.h"
#include "quorl/play/stage/Green.h"
#include "quorl/play/stage/GroundColorData.h"
#include "quorl/play/stage/StageData.h"

namespace Quorl::Game
{
namespace
{
using namespace Player;

// Each axis is checked on its own with an absolute tolerance of 1e-4, so vectors built from
// fractions such as 5/30 still pass and a failure names the axis that is off.
void ExpectVec(glm::vec3 actual, glm::vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(AimTest, PullGivesDirectionAndPower)
{
    // Pulls are in screen pixels with y growing downwards, so a finger moving down aims forward.
    struct Case
    {
        glm::vec2 pull;
        glm::vec2 direction;
        float power;
    } cases[] = {
        {{0, 500}, {0, 1}, 1.f},      // straight down 500 px: full power forward
        {{0, 60}, {0, 0.12f}, 0.12f}, // short pull: below the threshold
        {{300, 0}, {0.6f, 0}, 0.6f},  // sideways only (a pull upwards reaches the aim as y = 0)
        {{0, 800}, {0, 1}, 1.f},      // past full power: capped
        {{-700, 0}, {-1, 0}, 1.f},    // sideways clamp at Dmax
        {{300, 400}, {0.6f, 0.8f}, 1.f},
    };
    for (const auto& c : cases)
    {
        // Both limits are 500 here, so each axis is simply pull / 500 held within ±1: 60 / 500 =
        // 0.12 and 300 / 500 = 0.6.
        const glm::vec2 d = ShotMath::PulledDirection(c.pull, 500.f, 500.f);
        EXPECT_NEAR(d.x, c.direction.x, 1e-5f) << c.pull.x << "," << c.pull.y;
        EXPECT_NEAR(d.y, c.direction.y, 1e-5f) << c.pull.x << "," << c.pull.y;
        // Power comes from the length of the pull, not from its larger axis: {300, 400} is 500 px
        // long and gives 1, though its direction parts are only 0.6 and 0.8.
        EXPECT_NEAR(ShotMath::PulledAmount(c.pull, 500.f), c.power, 1e-5f);
    }
    // The vertical part is clamped by Dmax but divided by Amax.
    EXPECT_NEAR(ShotMath::PulledDirection({0, 450}, 400.f, 600.f).y, 400.f / 600.f, 1e-6f);
}

TEST(ImpulseTest, ShotImpulseIsCapped)
{
    // The aim's x becomes world x and its y becomes world z, and nothing is ever expected on world
    // y. The half-strength case multiplies direction, power and maximum: 0.5 * 0.5 * 10 = 2.5 per
    // axis.
    struct Case
    {
        glm::vec2 direction;
        float power;
        glm::vec3 impulse;
    } cases[] = {
        {{0, 1}, 1.f, {0, 0, 10}},
        {{1, 0}, 1.f, {10, 0, 0}},
        {{0, 1.5f}, 1.f, {0, 0, 10}}, // forward only capped above
        {{-2, 0}, 1.f, {-10, 0, 0}},  // sideways capped both ways
        {{0.5f, 0.5f}, 0.5f, {2.5f, 0, 2.5f}},
        {{0, -1}, 1.f, {0, 0, -10}}, // no lower cap forward
    };
    for (const auto& c : cases)
    {
        BallShotData shot;
        shot.SetData(c.direction, c.power);
        ExpectVec(ShotMath::ShotImpulse(shot, 10.f), c.impulse);
    }
}

// The pull is judged axis by axis. A part is dropped only when the ball already moves the same way
// on that axis at more than 3 u/s, so the third case keeps x (3 is not over the limit) and loses z
// (-3.5 along a pull of -5).
TEST(ImpulseTest, HolePullDropsAxesAlreadyFast)
{
    struct Case
    {
        glm::vec3 force, velocity, expected;
    } cases[] = {
        {{5, 0, 5}, {4, 0, 0}, {0, 0, 5}},   // 4 u/s towards the pull on x: nothing added there
        {{-5, 0, 5}, {4, 0, 0}, {-5, 0, 5}}, // moving away from the pull: kept
        {{5, 0, -5}, {3, 0, -3.5f}, {5, 0, 0}},
        {{5, 0, 5}, {3, 0, 3}, {5, 0, 5}}, // exactly 3 is not faster than 3
    };
    for (const auto& c : cases)
        ExpectVec(ShotMath::CappedPull(c.force, c.velocity), c.expected);
    // Only x and z are limited to ±2.5. The fall of -9 passes through, so the clamp cannot slow a
    // ball dropping into the hole.
    ExpectVec(ShotMath::ClampHorizontalVelocity({7, -9, -7}, 2.5f), {2.5f, -9, -2.5f});
}

// Angles are in degrees, counter-clockwise from +x. Straight forward is therefore 90, and a gauge
// that should show 0 there has to take 90 off.
TEST(Vector2ExtensionTest, DirectionToAngle)
{
    EXPECT_NEAR(Vector2Extension::DirectionToAngle({0, 1}), 90.f,
                1e-4f); // gauge rotation 0 for a straight pull
    EXPECT_NEAR(Vector2Extension::DirectionToAngle({1, 0}), 0.f, 1e-4f);
    EXPECT_NEAR(Vector2Extension::DirectionToAngle({-1, 0}), 180.f, 1e-4f);
    EXPECT_NEAR(Vector2Extension::DirectionToAngle({0, -1}), -90.f, 1e-4f);
}

TEST(BallNumberTest, LabelsAndGrowth)
{
    EXPECT_EQ(BallNumberLabel(BallNumber::Number2), "2");
    EXPECT_EQ(BallNumberLabel(BallNumber::Number1024), "1024");
    EXPECT_EQ(NextBallNumber(BallNumber::Number1024), BallNumber::Number2048);
    // 2048 is the end of the chain: asking for the next number gives 2048 again, not a value past
    // the enumeration.
    EXPECT_EQ(NextBallNumber(BallNumber::Number2048), BallNumber::Number2048);
    EXPECT_EQ(BallNumberValue(BallNumber::Number2048), 2048);
}

TEST(StageDataListTest, WrapsAndRefusesBadIndexes)
{
    Stage::StageDataList list;
    for (int i = 0; i < 3; ++i)
    {
        Stage::StageData d;
        d.Prefab.Name = "S" + std::to_string(i);
        list.DataList.push_back(d);
    }
    // Ids past the end start over at the front: with three entries, 3 % 3 = 0 gives S0 and 7 % 3 =
    // 1 gives S1.
    const std::pair<int, std::string> cases[] = {{0, "S0"}, {2, "S2"}, {3, "S0"}, {7, "S1"}};
    for (const auto& [id, name] : cases)
        EXPECT_EQ(list.GetStageData(id).Prefab.Name, name) << id;
    // Wrapping applies upwards only. A negative id throws, and so does any lookup in an empty
    // list, where there is no length to wrap by.
    EXPECT_THROW(list.GetStageData(-1), std::out_of_range);
    EXPECT_THROW(Stage::StageDataList{}.GetStageData(0), std::out_of_range);
    EXPECT_FALSE(Stage::StageDataList{}.Validate().empty());
}

TEST(PowerGaugeTest, ShowsOnlyOnceTheFingerHasPulled)
{
    Engine::Testing::FrameRunner runner;
    auto* go = Engine::GameObject::Create("Gauge");
    auto* gauge = go->AddComponent<PowerGauge>();
    BallShotData shot;
    shot.SetData({0.f, 0.f}, 0.f); // down, not moved: no direction to point in
    gauge->SetShotData(shot);
    gauge->SetActive(true);
    EXPECT_FALSE(go->ActiveSelf());
    shot.SetData({0.f, 0.3f}, 0.3f);
    gauge->SetShotData(shot);
    gauge->SetActive(true);
    EXPECT_TRUE(go->ActiveSelf());
    gauge->SetActive(false);
    EXPECT_FALSE(go->ActiveSelf());
}

// The end of a try: every ball slower than the rest speed for the rest time
// (counted in fixed steps); a faster step starts the count again; once ended
// it stays ended whatever moves afterwards.
TEST(RestRuleTest, EndsAfterTheRestTimeOfSlowStepsAndStaysEnded)
{
    const float step = 0.02f;
    // Rounded, because 0.02f is not exact and the division can land just under a whole number;
    // cutting it off would then lose a step. A rest time of 1 s would be 50 steps.
    const int needed = static_cast<int>(std::lround(RestRule::RestSeconds / step));
    struct Case
    {
        // The speed must be strictly below RestSpeed to count as rest, so a ball at exactly that
        // speed never ends the try, even with five steps more than needed.
        const char* name;
        std::vector<float> speeds;
        int endsAt; // 1-based step; 0: never
    } cases[] = {
        {"at rest from the start", std::vector<float>(needed, 0.f), needed},
        {"just under the speed", std::vector<float>(needed, RestRule::RestSpeed * 0.99f), needed},
        {"at the speed is moving", std::vector<float>(needed + 5, RestRule::RestSpeed), 0},
        {"one step short", std::vector<float>(needed - 1, 0.f), 0},
    };
    for (const Case& c : cases)
    {
        // A new rule for each case, since an ended one stays ended and would pass its result on to
        // the next.
        RestRule rule;
        int endedAt = 0;
        // Step goes on returning true after the end, so only the first true is recorded; without
        // the endedAt check the last step would be reported instead.
        for (std::size_t i = 0; i < c.speeds.size(); ++i)
            if (rule.Step(c.speeds[i], step) && endedAt == 0)
                endedAt = static_cast<int>(i) + 1;
        EXPECT_EQ(endedAt, c.endsAt) << c.name;
    }
    // A bump restarts the count; after the end nothing wakes the try.
    RestRule rule;
    // One step short of the end, so the faster step that follows has a nearly full count to clear.
    // Had that count survived the bump, the second loop would fail on its first step.
    for (int i = 0; i < needed - 1; ++i)
        EXPECT_FALSE(rule.Step(0.f, step));
    EXPECT_FALSE(rule.Step(1.f, step));
    for (int i = 0; i < needed - 1; ++i)
        EXPECT_FALSE(rule.Step(0.f, step));
    EXPECT_TRUE(rule.Step(0.f, step));
    EXPECT_TRUE(rule.Step(5.f, step));
    EXPECT_TRUE(rule.Ended());
}

TEST(MergeSoundTest, PitchClimbsWithTheNumber)
{
    EXPECT_FLOAT_EQ(MergeSoundPitch(BallNumber::Number4), 1.f);
    // Pitch is a playback factor counted in semitones of 2^(1/12), with 4, the smallest result of
    // a merge, at 1. Two doublings later, 16 sits four semitones up, at about 1.26.
    EXPECT_NEAR(MergeSoundPitch(BallNumber::Number16), std::exp2(4.f / 12.f), 1e-5f);
    // Starts at 8 so that the first comparison is with 4. The enumerators are consecutive, which
    // lets n - 1 stand for the number before.
    for (int n = static_cast<int>(BallNumber::Number8); n < BallNumberCount; ++n)
        EXPECT_GT(MergeSoundPitch(static_cast<BallNumber>(n)),
                  MergeSoundPitch(static_cast<BallNumber>(n - 1)))
            << n;
    EXPECT_LT(MergeSoundPitch(BallNumber::Number2048), 3.f) << "stays a pop, not a squeak";
}

TEST(ContentValidationTest, BallListNeedsElevenAndColourIndexIsChecked)
{
    Input::BallDataList balls;
    balls.DataList.resize(10);
    // Validate returns its complaint as text and an empty string when all is well. The text has to
    // name the count found, so that whoever edits the list sees what is wrong.
    EXPECT_NE(balls.Validate().find("10 entries"), std::string::npos);
    // Eleven entries, one for each ball from 2 to 2048 (2^1 to 2^11).
    balls.DataList.resize(11);
    EXPECT_TRUE(balls.Validate().empty());
    Stage::GroundColorDataList colours;
    // Four colours make 3 the last valid index. Unlike the stage list, this one does not wrap: 4
    // throws instead of returning the first colour.
    colours.groundColorList.resize(4);
    EXPECT_NO_THROW(colours.GetColorData(3));
    EXPECT_THROW(colours.GetColorData(4), std::out_of_range);
    EXPECT_THROW(colours.GetColorData(-1), std::out_of_range);
}

// Builds bare objects in place of prefabs, so the authoring methods can be checked by the
// transforms they write. The runner is a member and so lasts for the whole test body.
class AuthoringTest : public ::testing::Test
{
protected:
    Engine::Testing::FrameRunner runner;
    Engine::Transform* Part(const char* name) { return Engine::GameObject::Create(name)->GetTransform(); }
};

TEST_F(AuthoringTest, GreenSetSize)
{
    auto* go = Engine::GameObject::Create("Green");
    auto* green = go->AddComponent<Stage::Green>();
    green->front = Part("F");
    green->back = Part("B");
    green->right = Part("R");
    green->left = Part("L");
    green->handRailF = Part("RF");
    green->handRailB = Part("RB");
    green->handRailR = Part("RR");
    green->handRailL = Part("RL");
    green->SetSize(2, 2, 2, 2);
    // Each argument is halved to get a strip's length beyond a middle part that reaches 1 from the
    // centre. 2 gives a length of 1 and a strip centre at 1 + 1 / 2 = 1.5, with the outer edge at
    // 2.
    EXPECT_FLOAT_EQ(green->right->LocalScale().x, 1.f);
    EXPECT_FLOAT_EQ(green->right->LocalPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(green->back->LocalScale().z, 1.f);
    EXPECT_FLOAT_EQ(green->back->LocalPosition().z, 1.5f);
    // Left and front are the mirrored sides: both scale and position turn negative, with the same
    // sizes as right and back.
    EXPECT_FLOAT_EQ(green->left->LocalScale().x, -1.f);
    EXPECT_FLOAT_EQ(green->left->LocalPosition().x, -1.5f);
    EXPECT_FLOAT_EQ(green->front->LocalScale().z, -1.f);
    EXPECT_FLOAT_EQ(green->front->LocalPosition().z, -1.5f);
    for (auto* rail : {green->handRailR, green->handRailL})
    {
        // The side rails run the full depth, 1 + 2 + 1 = 4, and are centred on 0 because front and
        // back are equally long.
        EXPECT_FLOAT_EQ(rail->LocalScale().z, 4.f);
        EXPECT_FLOAT_EQ(rail->LocalPosition().z, 0.f);
    }
    for (auto* strip : {green->front, green->back, green->handRailF, green->handRailB})
    {
        EXPECT_FLOAT_EQ(strip->LocalScale().x, 4.f);
        EXPECT_FLOAT_EQ(strip->LocalPosition().x, 0.f);
    }
    // Rails sit 0.05 inside the outer edge: 2 - 0.05 = 1.95.
    EXPECT_FLOAT_EQ(green->handRailR->LocalPosition().x, 1.95f);
    EXPECT_FLOAT_EQ(green->handRailL->LocalPosition().x, -1.95f);
    EXPECT_FLOAT_EQ(green->handRailF->LocalPosition().z, -1.95f);
    EXPECT_FLOAT_EQ(green->handRailB->LocalPosition().z, 1.95f);

    // Uneven extents, rails missing: only the named axes change.
    auto* lone = Engine::GameObject::Create("Lone")->AddComponent<Stage::Green>();
    lone->right = Part("R2");
    // A y scale other than 1 shows that SetSize overwrites x and leaves the thickness alone.
    lone->right->SetLocalScale({1, 0.5f, 2});
    lone->back = Part("B2");
    // Right is 4 / 2 = 2 long with its centre at 1 + 2 / 2 = 2; back is 6 / 2 = 3 long with its
    // centre at 1 + 3 / 2 = 2.5. Parts that were not assigned must be skipped.
    lone->SetSize(4, 0, 0, 6);
    EXPECT_FLOAT_EQ(lone->right->LocalScale().x, 2.f);
    EXPECT_FLOAT_EQ(lone->right->LocalScale().y, 0.5f);
    EXPECT_FLOAT_EQ(lone->right->LocalPosition().x, 2.f);
    EXPECT_FLOAT_EQ(lone->back->LocalScale().x, 4.f);    // w = 2 + 2 + 0
    EXPECT_FLOAT_EQ(lone->back->LocalPosition().x, 1.f); // c = (2 − 0) / 2
    EXPECT_FLOAT_EQ(lone->back->LocalPosition().z, 2.5f);
}

TEST_F(AuthoringTest, DentSetDepth)
{
    auto* dent = Engine::GameObject::Create("Dent")->AddComponent<Stage::Dent>();
    dent->dent = Part("Pit");
    // The depth becomes the pit's y scale unchanged. Scale alone would not place the pit, so
    // SetDepth writes its height too: -0.8 at this depth.
    dent->SetDepth(0.3f);
    EXPECT_FLOAT_EQ(dent->dent->LocalScale().y, 0.3f);
    EXPECT_FLOAT_EQ(dent->dent->LocalPosition().y, -0.8f);
}

TEST_F(AuthoringTest, CameraGlidesOnceWithinOneOverRootTwo)
{
    auto* ball = Part("Ball");
    auto* cam = Engine::GameObject::Create("Camera")->AddComponent<CameraController>();
    cam->GetTransform()->SetPosition({0, 6, -6});
    cam->SetFocusPosition({0, 5, 4});
    // Initialize measures the start distance from where the ball is now, so the ball must be at
    // its starting place before the call. Following begins once the distance falls under 10 / √2,
    // about 7.07.
    cam->Initialize(ball, {0, 0, 10}); // start distance 10
    ball->SetPosition({0, 0, 2.95f});  // 7.05 from the goal: following
    // One frame covers 5 * dt of the way to the focus, here 5 / 30 = 1/6, which takes the camera
    // from (0, 6, -6) to about (0, 5.83, -4.33).
    cam->Follow(1.f / 30.f);
    EXPECT_TRUE(cam->IsFollowing());
    ExpectVec(cam->GetTransform()->Position(),
              glm::vec3(0, 6, -6) + (glm::vec3(0, 5, 4) - glm::vec3(0, 6, -6)) * (5.f / 30.f));
    ball->SetPosition({0, 0, -5}); // sticky
    cam->Follow(1.f);              // t clamps to 1: onto the focus at once
    ExpectVec(cam->GetTransform()->Position(), {0, 5, 4});

    auto* cam2 = Engine::GameObject::Create("Camera2")->AddComponent<CameraController>();
    cam2->GetTransform()->SetPosition({1, 1, 1});
    // Back to the origin before the second Initialize; left at z = -5, the ball would give a start
    // distance of 15 and a different threshold.
    ball->SetPosition({0, 0, 0});
    cam2->Initialize(ball, {0, 0, 10});
    ball->SetPosition({0, 0, 2.9f}); // 7.1: not yet
    cam2->Follow(1.f / 30.f);
    ball->SetPosition({0, 0, -3}); // shot away from the goal
    cam2->Follow(1.f / 30.f);
    EXPECT_FALSE(cam2->IsFollowing());
    ExpectVec(cam2->GetTransform()->Position(), {1, 1, 1});
}

TEST_F(AuthoringTest, CameraClosesOnTheFinishWhileTheBallIsNearTheHole)
{
    auto* ball = Part("Ball");
    auto* cam = Engine::GameObject::Create("Camera")->AddComponent<CameraController>();
    cam->GetTransform()->SetPosition({0, 9, -6});
    cam->SetFocusPosition({0, 7, 2});
    // The finish view has its own position and a radius of 3 around the goal. It is entered inside
    // 3 and left only beyond 1.2 * 3 = 3.6, so a ball rolling along the edge does not make the
    // camera flip between views.
    cam->SetFinish({0, 4, 12}, 3.f);
    cam->Initialize(ball, {0, 0, 16});
    ball->SetPosition({0, 0, 10}); // 6 from the goal: on the focus
    // A full second clamps the glide to its end, so each Follow in this test lands exactly on its
    // current target and positions can be compared directly.
    cam->Follow(1.f);
    EXPECT_FALSE(cam->IsFinishing());
    ExpectVec(cam->GetTransform()->Position(), {0, 7, 2});
    ball->SetPosition({0, 0, 13.5f}); // 2.5: within the finish radius
    cam->Follow(1.f);
    EXPECT_TRUE(cam->IsFinishing());
    ExpectVec(cam->GetTransform()->Position(), {0, 4, 12});
    ball->SetPosition({0, 0, 12.6f}); // 3.4, within 1.2 x the radius: the finish view stays
    cam->Follow(1.f);
    EXPECT_TRUE(cam->IsFinishing());
    ExpectVec(cam->GetTransform()->Position(), {0, 4, 12});
    // 8 from the goal is past the 3.6 at which the finish view is given up, yet the camera returns
    // to the focus and not to its starting place, as following never switches off.
    ball->SetPosition({0, 0, 8}); // rolled back out: the focus again
    cam->Follow(1.f);
    EXPECT_FALSE(cam->IsFinishing());
    ExpectVec(cam->GetTransform()->Position(), {0, 7, 2});
}

} // namespace
} // namespace Quorl::Game

namespace Quorl::Game
{
namespace
{

// Turns an sRGB channel from 0 to 1 into linear light. Luminance has to be summed from linear
// values; the stored ones would make mid tones count as far too bright.
double Linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(glm::dvec3 c)
{
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}
// Takes the lighter colour as the numerator, so the order of the arguments does not matter. The
// 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
double Contrast(glm::dvec3 a, glm::dvec3 b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every label the game shows over its scene (the stage label, the first-run
// title, "TRY AGAIN", "CLEAR!") reads at 4.5:1 or better against what is
// behind it: its plate laid over the sky, the green or white (the lightest
// thing the camera can show).
TEST(ReadabilityTest, LabelsOverTheSceneReadAtLeastFourAndAHalfToOne)
{
    // Reads the shipped scene itself, so changing a label or plate colour there is checked without
    // touching this test. If the file cannot be read, parse throws and the test fails.
    std::ifstream in(std::string(QUORL_CONTENT_DIR) + "/Scenes/MainGameUi.scene.json");
    const auto scene = nlohmann::json::parse(in);
    // Searches depth first, the object itself included, and returns a pointer into the parsed
    // scene, which must stay alive and unchanged. It is a std::function because the lambda calls
    // itself.
    std::function<const nlohmann::json*(const nlohmann::json&, const std::string&)> find =
        [&](const nlohmann::json& o, const std::string& name) -> const nlohmann::json*
    {
        if (o.value("name", "") == name)
            return &o;
        if (!o.contains("children"))
            return nullptr;
        for (const auto& c : o.at("children"))
            if (const auto* f = find(c, name))
                return f;
        return nullptr;
    };
    // Gives the RGBA of the first component of that type, or nothing if the object has none, which
    // lets the caller look elsewhere.
    const auto colour = [](const nlohmann::json& o, const char* type) -> std::optional<glm::dvec4>
    {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.at("type") == type)
            {
                const auto& v = c.at("fields").at("color");
                return glm::dvec4(v[0].get<double>(), v[1].get<double>(), v[2].get<double>(),
                                  v[3].get<double>());
            }
        return std::nullopt;
    };
    const nlohmann::json* ui = nullptr;
    for (const auto& o : scene.at("objects"))
        if (o.value("name", "") == "MainGameUi")
            ui = &o;
    ASSERT_NE(ui, nullptr);
    // An object by its path below the UI's root.
    const auto at = [&](const std::string& path) -> const nlohmann::json*
    {
        const nlohmann::json* o = ui;
        std::size_t from = 0;
        // Each round takes one name and looks only among direct children; a missing name makes o
        // null and ends the walk. For the last name find returns npos, which min turns into the
        // length: "Title" gives slash = 5, then from = 6, past the end.
        while (o && from <= path.size())
        {
            const std::size_t slash = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, slash - from);
            const nlohmann::json* next = nullptr;
            if (o->contains("children"))
                for (const auto& c : o->at("children"))
                    if (c.value("name", "") == name)
                        next = &c;
            o = next;
            from = slash + 1;
        }
        return o;
    };
    struct Label
    {
        const char* text;  // the object with the Text
        const char* plate; // the object with its plate
    } labels[] = {{"SafeArea/LevelText", "SafeArea/LevelPlate"},
                  {"Title", "Title"},
                  {"SafeArea/TryAgain", "SafeArea/TryAgain"},
                  {"SafeArea/ClearText", "SafeArea/ClearText"}};
    const glm::dvec3 behind[] = {{0.56, 0.83, 0.96}, {0.45, 0.75, 0.35}, {1.0, 1.0, 1.0}};
    for (const Label& l : labels)
    {
        const auto* textObject = at(l.text);
        const auto* plateObject = at(l.plate);
        ASSERT_TRUE(textObject && plateObject) << l.text;
        // The Text may sit on the listed object or on a descendant called "Label", as with a plate
        // that holds its text as a child.
        std::optional<glm::dvec4> text = colour(*textObject, "Text");
        if (!text)
            text = colour(*find(*textObject, "Label"), "Text");
        const std::optional<glm::dvec4> plate = colour(*plateObject, "Image");
        ASSERT_TRUE(text && plate) << l.text;
        for (const glm::dvec3 b : behind)
        {
            // Blends the plate over the background by its alpha before measuring. A black plate at
            // 0.6 over white leaves 0.4 grey, on which white text reads at about 5.7:1. The text's
            // own alpha is not used.
            const glm::dvec3 under = glm::dvec3(*plate) * plate->a + b * (1.0 - plate->a);
            EXPECT_GE(Contrast(glm::dvec3(*text), under), 4.5)
                << l.text << " over " << b.r << "," << b.g << "," << b.b;
        }
    }
}

} // namespace
} // namespace Quorl::Game
