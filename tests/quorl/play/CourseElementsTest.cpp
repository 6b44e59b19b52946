// The course elements on a ball: each zone, the bumper and the moving parts
// change a rolling ball the way they should, on the fixed step, the same at
// any frame rate; a mirrored stage mirrors them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Simulation.h"
#include "quorl/play/hud/GameClearUI.h"
#include "quorl/play/stage/Bumper.h"
#include "quorl/play/stage/CourseZones.h"
#include "quorl/play/stage/Mover.h"
#include "quorl/play/stage/StageMirror.h"
#include "quorl/play/stage/StageStars.h"
#include "quorl/save/StageBestData.h"

namespace Quorl::Game::Stage
{
namespace
{
using Engine::GameObject;

// The box is 1 high and centred at -0.5, so its top lies at y = 0 and a ball of radius 0.25 rests
// with its centre at 0.25.
GameObject* Ground()
{
    GameObject* go = GameObject::Create("Ground");
    go->GetTransform()->SetPosition({0.f, -0.5f, 0.f});
    go->GetTransform()->SetLocalScale({40.f, 1.f, 40.f});
    go->AddComponent<Engine::BoxCollider>();
    return go;
}

// A ball resting on the ground at `at`, rolling at `velocity`.
Engine::Rigidbody* Ball(glm::vec3 at, glm::vec3 velocity)
{
    GameObject* go = GameObject::Create("Ball");
    // The height passed in is ignored; the ball is put at its own radius above the ground so that
    // it neither drops nor starts inside the floor.
    go->GetTransform()->SetPosition({at.x, 0.25f, at.z});
    auto* body = go->AddComponent<Engine::Rigidbody>();
    body->SetDrag(0.6f);
    go->AddComponent<Engine::SphereCollider>()->SetRadius(0.25f);
    body->SetVelocity(velocity);
    return body;
}

// A zone trigger of `size` at `at`, its forward axis turned `yaw` degrees.
template <class Z> Z* Zone(glm::vec3 at, glm::vec3 size, float yaw = 0.f)
{
    // Centre and size are given, so a zone at z 1.5 with depth 3 reaches from 0 to 3. As a trigger
    // it lets the ball pass and leaves the effect to the component Z.
    GameObject* go = GameObject::Create("Zone");
    go->GetTransform()->SetPosition(at);
    go->GetTransform()->SetEulerAngles({0.f, yaw, 0.f});
    auto* box = go->AddComponent<Engine::BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(size);
    return go->AddComponent<Z>();
}

// Counts fixed steps rather than frames, since a frame may run none or several of them. The guard
// ends the loop if the step count stops growing: for 50 steps it allows 208 frames.
void Steps(Engine::Testing::FrameRunner& runner, int steps)
{
    const std::int64_t target = Engine::Physics::StepCount() + steps;
    for (int guard = 0; Engine::Physics::StepCount() < target && guard < steps * 4 + 8; ++guard)
        runner.Step();
}

// Plain copies of the ball's end state, because the ball belongs to a world that ends with Roll().
struct Rolled
{
    glm::vec3 Position;
    glm::vec3 Velocity;
};

// Rolls a ball from (0, 0, 0) forward at `speed` through what `build` adds, for `steps` fixed steps.
Rolled Roll(const std::function<void()>& build, glm::vec3 velocity, int steps, float frameTime = 1.f / 60.f)
{
    // Each roll gets its own runner, and ground, course and ball are always made in the same
    // order, so two rolls differ in nothing but their arguments.
    Engine::Testing::FrameRunner runner(frameTime);
    Ground();
    build();
    Engine::Rigidbody* ball = Ball({0.f, 0.f, 0.f}, velocity);
    Steps(runner, steps);
    return {ball->Position(), ball->Velocity()};
}

// Leaves out the vertical part, so small up and down motion on the ground does not count as
// rolling speed.
float FlatSpeed(glm::vec3 v)
{
    return std::hypot(v.x, v.z);
}

TEST(CourseZoneTest, EachZoneChangesTheRollingBallItsWay)
{
    const glm::vec3 forward{0.f, 0.f, 3.f};
    // The baseline: the same push with no zone at all. The other rolls are judged against it, so
    // the test does not depend on exact speeds.
    const Rolled plain = Roll([] {}, forward, 50);
    const Rolled sand = Roll(
        [] {
            Zone<SurfacePatch>({0.f, 0.3f, 1.5f}, {2.f, 0.6f, 3.f})->SetDamping(2.4f);
        },
        forward, 50);
    const Rolled ice = Roll(
        [] {
            // A negative damping turns the same patch into ice. Place and size match the sand
            // patch, so the sign and amount of damping make the difference.
            Zone<SurfacePatch>({0.f, 0.3f, 1.5f}, {2.f, 0.6f, 3.f})->SetDamping(-0.45f);
        },
        forward, 50);
    EXPECT_LT(FlatSpeed(sand.Velocity), 0.6f * FlatSpeed(plain.Velocity));
    EXPECT_LT(sand.Position.z, plain.Position.z);
    EXPECT_GT(FlatSpeed(ice.Velocity), FlatSpeed(plain.Velocity) * 1.1f);
    EXPECT_GT(ice.Position.z, plain.Position.z);
    // The plain ball keeps to x = 0, so any sideways motion in the slope roll below comes from the
    // slope.
    EXPECT_NEAR(plain.Position.x, 0.f, 1e-3f);

    // A slope turned to +x pushes a ball rolling forward towards +x.
    const Rolled slope = Roll(
        [] {
            Zone<Slope>({0.f, 0.3f, 1.5f}, {3.f, 0.6f, 3.f}, 90.f)->SetPush(2.f);
        },
        forward, 50);
    EXPECT_GT(slope.Position.x, 0.3f);
    EXPECT_GT(slope.Velocity.x, 0.5f);
}

TEST(CourseZoneTest, IceNeverStartsOrOverspeedsABall)
{
    // The ball lies inside the patch with no speed. Even the strong value of -3 must not set it
    // moving.
    const Rolled resting = Roll(
        [] {
            Zone<SurfacePatch>({0.f, 0.3f, 0.f}, {4.f, 0.6f, 4.f})->SetDamping(-3.f);
        },
        {0.f, 0.f, 0.f}, 40);
    EXPECT_LT(FlatSpeed(resting.Velocity), 1e-3f);
    const Rolled fast = Roll(
        [] {
            // The patch reaches from z = -1 to 11, so the ball is on the ice from its first step
            // and has a long way to gain speed before the limit of 6 is checked.
            Zone<SurfacePatch>({0.f, 0.3f, 5.f}, {4.f, 0.6f, 12.f})->SetDamping(-3.f);
        },
        {0.f, 0.f, 4.f}, 60);
    EXPECT_LE(FlatSpeed(fast.Velocity), 6.f + 1e-3f); // the patch's MaxSpeed
}

TEST(CourseZoneTest, OneWayGateLetsThroughForwardAndBouncesBack)
{
    // The gate is 0.5 deep around z = 1.5, from 1.25 to 1.75. Its open direction is its forward
    // axis, which is +z without a turn.
    const auto gate = [] { Zone<OneWayGate>({0.f, 0.3f, 1.5f}, {3.f, 0.6f, 0.5f}); };
    const Rolled through = Roll(gate, {0.f, 0.f, 3.f}, 60);
    EXPECT_GT(through.Position.z, 1.9f); // past the gate's far side (1.75)
    EXPECT_GT(through.Velocity.z, 0.f);
    // Turned round (yaw 180) the same gate turns the ball back.
    const Rolled back = Roll(
        [] {
            Zone<OneWayGate>({0.f, 0.3f, 1.5f}, {3.f, 0.6f, 0.5f}, 180.f);
        },
        {0.f, 0.f, 3.f}, 60);
    // Still on the near side of the gate's middle and moving towards -z, so the ball was thrown
    // back rather than merely stopped.
    EXPECT_LT(back.Position.z, 1.5f);
    EXPECT_LT(back.Velocity.z, 0.f);
}

// Two spheres share one centre: a solid post of radius 0.35 and a trigger of radius 0.67 that
// carries the Bumper. With its own radius of 0.25 the ball meets the trigger at a distance of
// 0.92, at z = 1.08, before it could touch the post at 0.60, at z = 1.4.
TEST(BumperTest, ThrowsTheBallBackAtLeastAtItsKick)
{
    Engine::Testing::FrameRunner runner;
    Ground();
    GameObject* post = GameObject::Create("Bumper");
    post->GetTransform()->SetPosition({0.f, 0.25f, 2.f});
    post->AddComponent<Engine::SphereCollider>()->SetRadius(0.35f);
    GameObject* kick = GameObject::Create("Kick");
    kick->GetTransform()->SetPosition({0.f, 0.25f, 2.f});
    auto* trigger = kick->AddComponent<Engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetRadius(0.67f);
    auto* bumper = kick->AddComponent<Bumper>();
    bumper->SetKick(4.f);
    Engine::Rigidbody* ball = Ball({0.f, 0.f, 0.f}, {0.f, 0.f, 2.5f});
    Steps(runner, 40);
    // One pass must count as one hit, even though the ball spends more than an instant within the
    // trigger's reach.
    EXPECT_EQ(bumper->Hits(), 1);
    // The kick is 4 and drag takes some of it over the remaining steps, so the limit is set lower,
    // at 2.
    EXPECT_LT(ball->Velocity().z, -2.f); // slow in, fast back out
    EXPECT_LT(ball->Position().z, 1.f);
}

// Steps is the number really run. It can be above the number asked for, as the loop checks after
// whole frames.
struct MoverPose
{
    long Steps;
    glm::vec3 Position;
    glm::quat Rotation;
};

// A slider (travel (1, 0, 0), period 3 s) placed at x = 1 and a spinner (90
// degrees a second) run for at least `steps` fixed steps at a frame time.
MoverPose MoversAfter(int steps, float frameTime)
{
    Engine::Testing::FrameRunner runner(frameTime);
    GameObject* wall = GameObject::Create("SlidingWall");
    wall->GetTransform()->SetPosition({1.f, 0.25f, 2.f});
    wall->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    wall->AddComponent<Engine::BoxCollider>();
    auto* slider = wall->AddComponent<SlidingWall>();
    GameObject* arm = GameObject::Create("Spinner");
    arm->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
    arm->AddComponent<Engine::BoxCollider>();
    auto* spinner = arm->AddComponent<Spinner>();
    // Waits on the spinner's own count; the second limit keeps the loop finite if the part does
    // not move on.
    for (int guard = 0; spinner->Steps() < steps && guard < 10 * steps; ++guard)
        runner.Step();
    // Both parts must have seen the same number of steps, or one time value could not describe
    // both poses.
    EXPECT_EQ(slider->Steps(), spinner->Steps());
    return {spinner->Steps(), wall->GetTransform()->LocalPosition(), arm->GetTransform()->LocalRotation()};
}

TEST(MoverTest, FollowsFixedStepsNotFrameTime)
{
    for (float frameTime : {1.f / 24.f, 1.f / 30.f, 1.f / 60.f, 1.f / 144.f})
    {
        const MoverPose pose = MoversAfter(40, frameTime);
        // Time is taken from the steps that ran, not from the frames, so the formulas below fit
        // whatever count the loop stopped at.
        const float t = static_cast<float>(pose.Steps * static_cast<double>(Engine::Time::FixedDeltaTime()));
        // The wall swings around its starting x of 1. At t = 0.75, a quarter of the 3 second
        // period, the sine is 1 and x is 2; the spinner has then turned 67.5 degrees.
        EXPECT_NEAR(pose.Position.x, 1.f + std::sin(2.f * 3.14159265f * t / 3.f), 1e-5f) << frameTime;
        EXPECT_NEAR(glm::degrees(glm::angle(pose.Rotation)), 90.f * t, 1e-2f) << frameTime;
        // The same step count gives the same pose bit for bit at any frame rate.
        const MoverPose again = MoversAfter(static_cast<int>(pose.Steps), 1.f / 60.f);
        // The second run may stop at another count because its frames are of another length; poses
        // are comparable only at equal counts.
        if (again.Steps == pose.Steps)
        {
            EXPECT_EQ(again.Position, pose.Position) << frameTime;
            EXPECT_EQ(again.Rotation, pose.Rotation) << frameTime;
        }
    }
}

TEST(CourseDeterminismTest, SameShotSameOutcomeTwiceAndAtAnotherFrameRate)
{
    // The same builder serves all three rolls. It puts a slowing patch, a turned slope and a
    // moving wall in the ball's way, so a difference in any of them would carry into the final
    // position.
    const auto course = []
    {
        Zone<SurfacePatch>({0.f, 0.3f, 1.f}, {2.f, 0.6f, 1.f})->SetDamping(1.f);
        Zone<Slope>({0.f, 0.3f, 2.5f}, {2.f, 0.6f, 1.f}, 60.f);
        GameObject* wall = GameObject::Create("SlidingWall");
        wall->GetTransform()->SetPosition({0.f, 0.25f, 4.f});
        wall->GetTransform()->SetLocalScale({1.f, 0.5f, 0.3f});
        wall->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
        wall->AddComponent<Engine::BoxCollider>();
        wall->AddComponent<SlidingWall>();
    };
    // The results are compared exactly, without a tolerance: a tiny difference in one step would
    // grow over 150 steps and a collision. The third roll differs only in its frame time.
    const Rolled a = Roll(course, {0.2f, 0.f, 4.f}, 150);
    const Rolled b = Roll(course, {0.2f, 0.f, 4.f}, 150);
    const Rolled c = Roll(course, {0.2f, 0.f, 4.f}, 150, 1.f / 30.f);
    EXPECT_EQ(a.Position, b.Position);
    EXPECT_EQ(a.Velocity, b.Velocity);
    EXPECT_EQ(a.Position, c.Position);
}

TEST(StageMirrorTest, FlipsPlacesTurnsAndMotion)
{
    Engine::Testing::FrameRunner runner;
    GameObject* root = GameObject::Create("Stage");
    GameObject* zone = GameObject::Create("Slope");
    // Parented before the local values are set, so these are positions relative to the stage root,
    // which is what the mirroring works on.
    zone->GetTransform()->SetParent(root->GetTransform());
    zone->GetTransform()->SetLocalPosition({1.5f, 0.3f, 2.f});
    zone->GetTransform()->SetLocalEulerAngles({0.f, 60.f, 0.f});
    GameObject* wall = GameObject::Create("SlidingWall");
    wall->GetTransform()->SetParent(root->GetTransform());
    wall->GetTransform()->SetLocalPosition({-0.5f, 0.25f, 4.f});
    // Both movers keep their default motion here: travel (1, 0, 0) and 90 degrees a second, the
    // values whose signs are checked after mirroring.
    auto* slider = wall->AddComponent<SlidingWall>();
    auto* spinner = wall->AddComponent<Spinner>();
    // Taken before the mirroring changes the zone. With a yaw of 60 degrees it is about (0.87, 0,
    // 0.5), and the mirrored one must be about (-0.87, 0, 0.5).
    const glm::vec3 forward = zone->GetTransform()->Forward();

    MirrorStage(*root->GetTransform());
    EXPECT_EQ(zone->GetTransform()->LocalPosition(), glm::vec3(-1.5f, 0.3f, 2.f));
    const glm::vec3 mirrored = zone->GetTransform()->Forward();
    EXPECT_NEAR(mirrored.x, -forward.x, 1e-5f);
    EXPECT_NEAR(mirrored.z, forward.z, 1e-5f);
    EXPECT_EQ(wall->GetTransform()->LocalPosition(), glm::vec3(0.5f, 0.25f, 4.f));
    // Places alone are not enough: a part that slides or turns must also run the other way round,
    // or a mirrored stage would play differently.
    EXPECT_EQ(slider->Travel(), glm::vec3(-1.f, 0.f, 0.f));
    EXPECT_EQ(spinner->DegreesPerSecond(), -90.f);
    EXPECT_EQ(root->GetTransform()->LocalPosition(), glm::vec3(0.f)); // the root stays where it was
}

TEST(StageResultTest, StarsBestRecordAndPanelLine)
{
    struct Case
    {
        bool cleared;
        int merges, balls, highest, top, stars;
    } cases[] = {
        {false, 3, 3, 16, 16, 0}, // no clear, no stars
        {true, 1, 3, 4, 16, 1},   // cleared only
        {true, 3, 3, 16, 32, 2},  // every ball merged
        {true, 2, 4, 8, 8, 2},    // the stage's top reached without merging all
        {true, 3, 3, 16, 16, 3},
        {true, 0, 0, 2, 0, 2}, // no stage balls: all merged; top unknown: no third star
    };
    // A clear earns one star, merging every ball a second, reaching a known top number a third.
    // For 2 of 4 merges and 8 of 8 that is 1 + 0 + 1 = 2; without a clear the others do not count.
    for (const Case& c : cases)
        EXPECT_EQ(StarsFor(c.cleared, c.merges, c.balls, c.highest, c.top), c.stars)
            << c.merges << "/" << c.balls << " " << c.highest << "/" << c.top;

    Common::Save::StageBestData best;
    // A stage without an entry reads as 0 instead of failing.
    EXPECT_EQ(best.BestNumber(7), 0);
    // The result tells whether any figure improved, so a better star count with a lower number
    // still returns true.
    EXPECT_TRUE(best.Record(7, 32, 1));
    EXPECT_FALSE(best.Record(7, 16, 1)); // worse: kept
    EXPECT_TRUE(best.Record(7, 8, 2));   // more stars, fewer points: each figure keeps its best
    EXPECT_EQ(best.BestNumber(7), 32);
    EXPECT_EQ(best.BestStars(7), 2);
    EXPECT_EQ(best.BestNumber(6), 0);
    // Stage numbers 0 and 1000 are refused even with good figures.
    EXPECT_FALSE(best.Record(0, 64, 3));
    EXPECT_FALSE(best.Record(1000, 64, 3));
    // The list grows as far as the highest stage recorded, so stage 7 gives seven entries with a 0
    // for stage 6. The refused 1000 did not stretch it.
    EXPECT_EQ(best.HighestNumbers.size(), 7u);

    // Three star signs are always shown here, filled up to the stars earned. A new record replaces
    // the best number with a text.
    EXPECT_EQ(UI::GameClearUI::ResultLine(32, 64, 2, false), "32  BEST 64  \u2605\u2605\u2606");
    EXPECT_EQ(UI::GameClearUI::ResultLine(128, 128, 3, true), "128  NEW BEST!  \u2605\u2605\u2605");
}

} // namespace
} // namespace Quorl::Game::Stage
