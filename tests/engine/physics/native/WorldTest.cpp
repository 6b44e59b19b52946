#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/native/Body.h"
#include "engine/physics/native/Shapes.h"
#include "engine/physics/native/Trigger.h"
#include "engine/physics/native/World.h"

namespace Engine::Physics
{
namespace
{

std::shared_ptr<btCollisionShape> Sphere(float radius)
{
    // Built with false, the form used for the parts of moving bodies; Box below passes true, as
    // for static geometry.
    return CreateShape(ShapeDesc{.Kind = ShapeKind::Sphere, .Radius = radius}, false);
}

std::shared_ptr<btCollisionShape> Box(glm::vec3 size)
{
    return CreateShape(ShapeDesc{.Kind = ShapeKind::Box, .Size = size}, true);
}

// A world with a 20×1×20 ground whose top is at y = 0.
struct Stage
{
    // Declared first so that it is destroyed last, after the statics, triggers and bodies that
    // were constructed with it.
    World world;
    // The lists hold pointers, so the references handed out by the Add methods stay valid when a
    // list grows.
    std::vector<std::unique_ptr<StaticCollider>> Statics;
    std::vector<std::unique_ptr<Trigger>> Triggers;
    std::vector<std::unique_ptr<Body>> Bodies;

    explicit Stage(bool ground = true)
    {
        if (ground)
            AddStatic(Box({20.f, 1.f, 20.f}), {0.f, -0.5f, 0.f});
    }

    StaticCollider& AddStatic(std::shared_ptr<btCollisionShape> shape, glm::vec3 at)
    {
        auto& s = Statics.emplace_back(std::make_unique<StaticCollider>(
            world, ColliderRef{world.NewSerial(), nullptr}, shape, PhysicsMaterial{}));
        s->SetPose(at, glm::quat(1.f, 0.f, 0.f, 0.f));
        return *s;
    }

    // With a body given, the pose is relative to that body, so a zero position centres the trigger
    // on it and the trigger travels along. Without one, the pose is in world space and the trigger
    // counts as static.
    Trigger& AddTrigger(std::shared_ptr<btCollisionShape> shape, glm::vec3 at, Body* body = nullptr)
    {
        auto& t = Triggers.emplace_back(
            std::make_unique<Trigger>(world, ColliderRef{world.NewSerial(), nullptr}, body, shape));
        t->SetPose(at, glm::quat(1.f, 0.f, 0.f, 0.f));
        return *t;
    }

    Body& AddBall(glm::vec3 at, float radius = 0.5f, bool solid = true)
    {
        auto& b = Bodies.emplace_back(std::make_unique<Body>(world, at, glm::quat(1.f, 0.f, 0.f, 0.f)));
        // A body that is not solid starts with no parts at all; tests add them later through
        // SetParts.
        if (solid)
            b->SetParts({BodyPart{.Collider = {world.NewSerial(), nullptr}, .Shape = Sphere(radius)}});
        return *b;
    }

    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world.Step();
    }
};

// Every event of a run, as (step, kind, first serial, second serial).
struct Recorded
{
    std::int64_t Step;
    TriggerEventKind Kind;
    std::uint64_t First, Second;
    bool operator==(const Recorded&) const = default;
};

std::vector<Recorded> StepRecording(Stage& stage, int n)
{
    std::vector<Recorded> out;
    for (int i = 0; i < n; ++i)
    {
        // The world's event list covers the latest step only, so it is read after every single
        // step. The step count is read after the step too and thus names the step that raised the
        // event.
        stage.world.Step();
        for (const auto& e : stage.world.TriggerEvents())
            out.push_back({stage.world.StepCount(), e.Kind, e.First.Serial, e.Second.Serial});
    }
    return out;
}

TEST(WorldTest, BallAtRestOnTheGroundStaysPutAndSleeps)
{
    Stage stage;
    Body& ball = stage.AddBall({1.f, 0.5f, 2.f});
    stage.Steps(200);
    const glm::vec3 p = ball.Position();
    EXPECT_NEAR(p.x, 1.f, 1e-4f);
    EXPECT_NEAR(p.y, 0.5f, 1e-2f);
    EXPECT_NEAR(p.z, 2.f, 1e-4f);
    EXPECT_TRUE(ball.IsSleeping());
    stage.Steps(100);
    // Exact equality is meant: a sleeping body is no longer integrated, so not even the last bit
    // may drift.
    EXPECT_EQ(ball.Position(), p);
}

TEST(WorldTest, ImpulseForwardRollsTheBallAlongZ)
{
    Stage stage;
    Body& ball = stage.AddBall({0.f, 0.5f, 0.f});
    ball.SetMass(2.f);
    stage.Steps(100); // settle and sleep
    // The push has to wake the ball by itself, or the sleeping body would stay where it is.
    ball.AddForce({0.f, 0.f, 6.f}, ForceMode::Impulse);
    EXPECT_FALSE(ball.IsSleeping());
    EXPECT_NEAR(ball.Velocity().z, 3.f, 1e-5f); // impulse / mass, at once
    stage.Steps(25);
    EXPECT_GT(ball.Position().z, 1.f);
    EXPECT_NEAR(ball.Position().x, 0.f, 1e-4f);
    // Rolling towards +z on the ground turns the ball about +x. A ball that merely slid would keep
    // this near zero.
    EXPECT_GT(ball.AngularVelocity().x, 0.5f); // rolling, not sliding
}

TEST(WorldTest, ForceModesIntegrateOverTheStep)
{
    // Force and Impulse are divided by the mass, the other two ignore it; Force and Acceleration
    // are also multiplied by the step. With a step of 0.02 s the four speeds are 0.1, 0.2, 5 and
    // 10.
    struct Case
    {
        ForceMode Mode;
        float ExpectedVelocityAfterOneStep;
    };
    // mass 2, push 10 along x, no gravity
    const Case cases[] = {
        {ForceMode::Force, 10.f / 2.f * World::FixedStep},
        {ForceMode::Acceleration, 10.f * World::FixedStep},
        {ForceMode::Impulse, 10.f / 2.f},
        {ForceMode::VelocityChange, 10.f},
    };
    for (const auto& c : cases)
    {
        Stage stage(false);
        Body& ball = stage.AddBall({0.f, 0.f, 0.f});
        ball.SetUseGravity(false);
        ball.SetMass(2.f);
        ball.AddForce({10.f, 0.f, 0.f}, c.Mode);
        stage.Steps(1);
        EXPECT_NEAR(ball.Velocity().x, c.ExpectedVelocityAfterOneStep, 1e-5f) << static_cast<int>(c.Mode);
        stage.Steps(1); // continuous forces last one step only
        EXPECT_NEAR(ball.Velocity().x, c.ExpectedVelocityAfterOneStep, 1e-5f) << static_cast<int>(c.Mode);
    }
}

TEST(WorldTest, DragSlowsPerStepAndGravityPulls)
{
    Stage stage(false);
    Body& ball = stage.AddBall({0.f, 0.f, 0.f});
    ball.SetDrag(5.f);
    ball.SetUseGravity(false);
    ball.SetVelocity({1.f, 0.f, 0.f});
    stage.Steps(1);
    // Drag takes a linear share per step: 1 − 5 × 0.02 = 0.9. An exponential decay would give
    // about 0.905, which the tolerance rules out.
    EXPECT_NEAR(ball.Velocity().x, 1.f - 5.f * World::FixedStep, 1e-4f);

    ball.SetDrag(0.f);
    ball.SetUseGravity(true);
    ball.SetVelocity({0.f, 0.f, 0.f});
    // Fifty steps of 0.02 s are one second, so the speed gained equals the gravity constant.
    stage.Steps(50);
    EXPECT_NEAR(ball.Velocity().y, -9.81f, 1e-3f);
}

TEST(WorldTest, KinematicTriggerOnlyBallWakesIntoAPushableBall)
{
    Stage stage;
    // The sleeping stage ball: kinematic, no solid part, only its trigger.
    Body& stageBall = stage.AddBall({0.f, 0.5f, 3.f}, 0.5f, false);
    stageBall.SetKinematic(true);
    // The trigger reaches 0.05 beyond the ball's own radius. It meets the player ball when the
    // centres are 1.05 apart, just before solid spheres of radius 0.5 would touch at 1.0, which
    // leaves room to switch the solid part on.
    Trigger& sense = stage.AddTrigger(Sphere(0.55f), {0.f, 0.f, 0.f}, &stageBall);
    stage.Steps(150);
    EXPECT_EQ(stageBall.Position(), glm::vec3(0.f, 0.5f, 3.f)); // kinematic: no gravity
    EXPECT_TRUE(stageBall.IsSleeping());

    Body& player = stage.AddBall({0.f, 0.5f, 0.f});
    player.AddForce({0.f, 0.f, 4.f}, ForceMode::Impulse);
    bool woke = false;
    for (int i = 0; i < 200 && !woke; ++i)
    {
        stage.world.Step();
        for (const auto& e : stage.world.TriggerEvents())
            if (e.Kind == TriggerEventKind::Enter &&
                (e.First == sense.Collider() || e.Second == sense.Collider()) &&
                (e.First == player.Parts()[0].Collider || e.Second == player.Parts()[0].Collider))
            {
                // Solid part on, then dynamic: Bullet needs the body out and back in.
                stageBall.SetParts(
                    {BodyPart{.Collider = {stage.world.NewSerial(), nullptr}, .Shape = Sphere(0.5f)}});
                // The part is set before this call, so the ball is already solid when gravity
                // starts to act; without a part it would fall through the ground.
                stageBall.SetKinematic(false);
                woke = true;
            }
    }
    ASSERT_TRUE(woke);
    EXPECT_FALSE(stageBall.IsKinematic());
    EXPECT_FALSE(stageBall.IsSleeping());
    stage.Steps(100);
    EXPECT_GT(stageBall.Position().z, 3.3f);          // pushed along by the player ball
    EXPECT_NEAR(stageBall.Position().y, 0.5f, 0.05f); // and stands on the ground

    // Back to kinematic: it stops and stays, gravity or not.
    stageBall.SetKinematic(true);
    const glm::vec3 held = stageBall.Position();
    stage.Steps(20);
    EXPECT_EQ(stageBall.Position(), held);
    // Going kinematic must also clear the speed gained while it was pushed, not just stop the
    // motion.
    EXPECT_EQ(stageBall.Velocity(), glm::vec3(0.f));
}

// A kinematic body that keeps still is not worked on again in each step: its
// velocities must still be, bit for bit, what its last two poses give, and
// the trigger it carries must be where the body is, whatever the moves
// (teleports, and sweeps that give it a velocity, including back to a pose it
// held before).
TEST(WorldTest, StillKinematicBodiesKeepExactVelocitiesAndTheirTriggersFollow)
{
    const glm::quat level(1.f, 0.f, 0.f, 0.f);
    const glm::quat turned = glm::angleAxis(0.3f, glm::vec3(0.f, 1.f, 0.f));
    Stage stage(false);
    Body& carrier = stage.AddBall({0.f, 0.f, 0.f}, 0.5f, false);
    carrier.SetKinematic(true);
    Trigger& sense = stage.AddTrigger(Sphere(0.5f), {0.f, 0.f, 0.f}, &carrier);
    stage.AddStatic(Sphere(0.5f), {3.f, 0.f, 0.f});
    auto bits = [](const btVector3& v) { return std::vector<float>{v.x(), v.y(), v.z()}; };
    struct Move
    {
        glm::vec3 To;
        glm::quat Rotation;
        bool Sweep; // moved in the step (a velocity), else teleported
        int Steps;
        bool Overlapping;
        bool Nudge = false; // its velocity overwritten before the first step
    };
    const Move moves[] = {
        {{0.f, 0.f, 0.f}, level, false, 10, false},
        {{3.f, 0.f, 0.f}, level, true, 5, true},
        {{0.f, 0.f, 0.f}, level, true, 5, false},
        {{3.f, 0.f, 0.f}, level, false, 1, true},
        {{3.f, 0.f, 0.f}, turned, true, 6, true},
        {{2.5f, 0.3f, 0.f}, turned, true, 3, true},
        {{3.f, 0.f, 0.f}, level, true, 4, true},
        {{-4.f, 0.f, 0.f}, level, false, 8, false},
        {{3.f, 0.f, 0.f}, level, true, 2, true},
        {{3.f, 0.f, 0.f}, level, false, 3, true, true},
        {{0.f, 0.f, 0.f}, turned, false, 3, false},
        {{0.f, 0.f, 0.f}, glm::angleAxis(1.1f, glm::vec3(1.f, 0.f, 0.f)), false, 3, false},
    };
    int swept = 0;
    for (const Move& move : moves)
    {
        SCOPED_TRACE(::testing::Message() << "to " << move.To.x << "," << move.To.y);
        if (move.Sweep)
            carrier.Native().setWorldTransform(
                btTransform(btQuaternion(move.Rotation.x, move.Rotation.y, move.Rotation.z, move.Rotation.w),
                            btVector3(move.To.x, move.To.y, move.To.z)));
        else
            carrier.SetPose(move.To, move.Rotation);
        if (move.Nudge)
            carrier.Native().setLinearVelocity(btVector3(1, 0, 0));
        carrier.WakeUp();
        for (int i = 0; i < move.Steps; ++i)
        {
            const btTransform from = carrier.Native().getInterpolationWorldTransform();
            const btTransform to = carrier.Native().getWorldTransform();
            stage.world.Step();
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(from, to, World::FixedStep, linear, angular);
            swept += linear.length2() > 0 || angular.length2() > 0;
            EXPECT_EQ(bits(carrier.Native().getLinearVelocity()), bits(linear)) << "step " << i;
            EXPECT_EQ(bits(carrier.Native().getAngularVelocity()), bits(angular)) << "step " << i;
            const btTransform& volume = sense.Native().getWorldTransform();
            EXPECT_EQ(bits(volume.getOrigin()), bits(to.getOrigin()));
            EXPECT_EQ(bits(volume.getBasis()[0]), bits(to.getBasis()[0]));
        }
        EXPECT_EQ(stage.world.TriggerOverlaps().size(), move.Overlapping ? 1u : 0u);
    }
    EXPECT_EQ(swept, 6); // one step after each sweep; every other step was still
}

TEST(WorldTest, TriggerEntersOncePerOverlapExitsAndReenters)
{
    Stage stage(false);
    Trigger& gate = stage.AddTrigger(Box({1.f, 1.f, 1.f}), {0.f, 0.f, 0.f});
    Body& ball = stage.AddBall({-3.f, 0.f, 0.f}, 0.25f);
    ball.SetUseGravity(false);
    ball.SetVelocity({5.f, 0.f, 0.f});
    const ColliderRef ballRef = ball.Parts()[0].Collider;
    const std::uint64_t g = gate.Collider().Serial, b = ballRef.Serial;

    // 3 units to the far side takes 0.6 s; the edges are met at x = −0.75 and +0.75.
    auto run = StepRecording(stage, 100);
    // The gate's half size 0.5 plus the radius 0.25 puts the edges at 0.75. From −3 that is 2.25
    // and 3.75 units, or 0.45 s and 0.75 s at speed 5; the tolerance of 0.05 s is two and a half
    // steps.
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[0].Kind, TriggerEventKind::Enter);
    EXPECT_EQ(run[1].Kind, TriggerEventKind::Exit);
    // The collider made first stands first in the pair, here the gate, whichever of the two is
    // moving.
    EXPECT_EQ(std::pair(run[0].First, run[0].Second), std::pair(g, b));
    EXPECT_NEAR(static_cast<float>(run[0].Step) * World::FixedStep, 2.25f / 5.f, 0.05f);
    EXPECT_NEAR(static_cast<float>(run[1].Step) * World::FixedStep, 3.75f / 5.f, 0.05f);
    EXPECT_TRUE(stage.world.TriggerOverlaps().empty());

    ball.SetVelocity({-5.f, 0.f, 0.f}); // back through: enters again
    // The ball has flown on to about x = 7, so the far edge is 7.75 units back, some 78 steps
    // away. The longer run leaves time for both events.
    run = StepRecording(stage, 200);
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[0].Kind, TriggerEventKind::Enter);
    EXPECT_EQ(run[1].Kind, TriggerEventKind::Exit);
}

// Pairs whose two objects keep still are not computed again: their overlap
// holds without events, and a teleport of either side (here always within the
// other's bounding box, so the pair itself stays) or a new shape shows in the
// very next step.
TEST(WorldTest, StillPairsHoldUntilEitherSideMovesOrChanges)
{
    const glm::quat still(1.f, 0.f, 0.f, 0.f);
    Stage stage(false);
    Trigger& gate = stage.AddTrigger(Sphere(1.f), {0.f, 0.f, 0.f});
    Body& ball = stage.AddBall({0.f, 0.f, 0.f}, 0.25f);
    // Kinematic, so nothing but SetPose moves the ball and every change in overlap comes from the
    // test itself.
    ball.SetKinematic(true);
    const std::uint64_t g = gate.Collider().Serial;
    auto kinds = [&](int steps)
    {
        std::vector<TriggerEventKind> out;
        for (const Recorded& r : StepRecording(stage, steps))
            out.push_back(r.Kind);
        return out;
    };
    using Kinds = std::vector<TriggerEventKind>;
    const Kinds enter{TriggerEventKind::Enter}, exit{TriggerEventKind::Exit}, none;
    // Diagonal corner: bounding boxes overlap, the spheres are 0.09 apart.
    const glm::vec3 corner{0.95f, 0.95f, 0.f};

    EXPECT_EQ(kinds(30), enter);
    // On x the gate's box ends at 1.0 and the ball's begins at 0.7, so the boxes still meet. The
    // exit has to come from testing the spheres again, not from Bullet dropping the pair.
    ball.SetPose(corner, still);
    EXPECT_EQ(kinds(1), exit);
    EXPECT_EQ(kinds(10), none);
    ball.SetPose({0.4f, 0.f, 0.f}, still);
    EXPECT_EQ(kinds(1), enter);
    ball.SetPose({0.f, 0.f, 0.f}, still);
    // Both sides are moved before one step is taken. Only the resulting poses count: the ball is
    // back at the centre, but the gate has left it.
    gate.SetPose(corner, still);
    EXPECT_EQ(kinds(1), exit);
    gate.SetPose({0.f, 0.f, 0.f}, still);
    // Twenty steps give a single enter: the first one raises it and the still pair stays silent
    // afterwards.
    EXPECT_EQ(kinds(20), enter);

    // The same place, a new shape: the old part leaves silently, the new one enters.
    ball.SetParts({BodyPart{.Collider = {stage.world.NewSerial(), nullptr}, .Shape = Sphere(0.3f)}});
    const std::uint64_t part = ball.Parts()[0].Collider.Serial;
    auto run = StepRecording(stage, 10);
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].Kind, TriggerEventKind::Enter);
    EXPECT_EQ(std::pair(run[0].First, run[0].Second), std::pair(g, part));
    ASSERT_EQ(stage.world.TriggerOverlaps().size(), 1u);
}

// An overlap of two triggers is found by both of them: it begins and ends
// once, also when one of the two stops finding it before the other, and an
// overlap that is forgotten and found again begins again.
TEST(WorldTest, TwoTriggersFindingEachOtherGiveOneEnterAndOneExit)
{
    Stage stage(false);
    Trigger& gate = stage.AddTrigger(Box({1.f, 1.f, 1.f}), {0.f, 0.f, 0.f});
    Trigger& wide = stage.AddTrigger(Box({3.f, 1.f, 1.f}), {0.f, 0.f, 0.f}); // two statics: never reported
    Body& carrier = stage.AddBall({-3.f, 0.f, 0.f}, 0.25f, false);
    carrier.SetUseGravity(false);
    carrier.SetVelocity({5.f, 0.f, 0.f});
    Trigger& sense = stage.AddTrigger(Sphere(0.25f), {0.f, 0.f, 0.f}, &carrier);
    const std::uint64_t g = gate.Collider().Serial, w = wide.Collider().Serial, s = sense.Collider().Serial;
    const auto run = StepRecording(stage, 100);
    const std::vector<std::tuple<TriggerEventKind, std::uint64_t, std::uint64_t>> expected{
        {TriggerEventKind::Enter, w, s},
        {TriggerEventKind::Enter, g, s},
        {TriggerEventKind::Exit, g, s},
        {TriggerEventKind::Exit, w, s},
    };
    std::vector<std::tuple<TriggerEventKind, std::uint64_t, std::uint64_t>> seen;
    for (const Recorded& r : run)
        seen.emplace_back(r.Kind, r.First, r.Second);
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(stage.world.TriggerOverlaps().empty());

    // Forgotten while in progress: no exit, and found again at once.
    carrier.SetVelocity({0.f, 0.f, 0.f});
    carrier.SetPose({0.f, 0.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    ASSERT_EQ(StepRecording(stage, 5).size(), 2u);
    stage.world.ForgetCollider(g);
    const auto again = StepRecording(stage, 5);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Kind, TriggerEventKind::Enter);
    EXPECT_EQ(std::pair(again[0].First, again[0].Second), std::pair(g, s));
    EXPECT_EQ(stage.world.TriggerOverlaps().size(), 2u);
}

TEST(WorldTest, ForgottenOrRemovedCollidersGiveNoExit)
{
    Stage stage(false);
    Trigger& gate = stage.AddTrigger(Box({2.f, 2.f, 2.f}), {0.f, 0.f, 0.f});
    Body& ball = stage.AddBall({0.f, 0.f, 0.f}, 0.25f);
    ball.SetUseGravity(false);
    stage.Steps(1);
    ASSERT_EQ(stage.world.TriggerEvents().size(), 1u);
    ASSERT_EQ(stage.world.TriggerOverlaps().size(), 1u);

    // Dropping the parts ends the overlap without an exit, and the overlap must not linger in the
    // world's list.
    ball.SetParts({}); // its solid part switched off
    stage.Steps(3);
    EXPECT_TRUE(stage.world.TriggerOverlaps().empty());
    // A fresh serial makes this a different collider from the one removed, though size and place
    // are the same.
    ball.SetParts({BodyPart{.Collider = {stage.world.NewSerial(), nullptr}, .Shape = Sphere(0.25f)}});
    stage.Steps(1);
    ASSERT_EQ(stage.world.TriggerEvents().size(), 1u); // on again: a new enter
    EXPECT_EQ(stage.world.TriggerEvents()[0].Kind, TriggerEventKind::Enter);

    // Destroying a body takes it out of the world, while the gate it was inside lives on.
    stage.Bodies.clear(); // removed while inside
    stage.Steps(2);
    EXPECT_TRUE(stage.world.TriggerOverlaps().empty());
    EXPECT_TRUE(stage.world.TriggerEvents().empty());
    (void)gate;
}

TEST(WorldTest, StaticPairsNeverReportAndABodyIgnoresItsOwnTrigger)
{
    Stage stage;                                             // ground
    stage.AddTrigger(Box({4.f, 4.f, 4.f}), {0.f, 0.f, 0.f}); // static trigger in the ground
    // Placed so that the ball's own trigger, from 4 to 6 on x, stays clear of the static trigger,
    // which ends at 2. At height 0.5 with radius 1 it still reaches into the ground.
    Body& ball = stage.AddBall({5.f, 0.5f, 5.f});
    stage.AddTrigger(Sphere(1.f), {0.f, 0.f, 0.f}, &ball); // its own, overlapping its solid part
    stage.Steps(10);
    // The ball's trigger overlaps the ground (a body and a static: reported);
    // its own solid part and the static pair are not.
    ASSERT_EQ(stage.world.TriggerOverlaps().size(), 1u);
    EXPECT_EQ(stage.world.TriggerOverlaps()[0].first, stage.Statics[0]->Collider());
}

TEST(WorldTest, ChildPartsReportTheirOwnCollider)
{
    Stage stage(false);
    Trigger& gate = stage.AddTrigger(Box({1.f, 1.f, 1.f}), {3.f, 0.f, 0.f});
    Body& body = stage.AddBall({0.f, 0.f, 0.f}, 0.5f, false);
    body.SetUseGravity(false);
    const ColliderRef left{stage.world.NewSerial(), nullptr}, right{stage.world.NewSerial(), nullptr};
    // Both spheres belong to one body. The reported pair has to name the collider of the part that
    // was touched, not merely the body.
    body.SetParts({
        BodyPart{.Collider = left, .Shape = Sphere(0.25f), .LocalPosition = {-1.f, 0.f, 0.f}},
        BodyPart{.Collider = right, .Shape = Sphere(0.25f), .LocalPosition = {1.f, 0.f, 0.f}},
    });
    // The right part spans 2.45 to 2.95 and the gate starts at 2.5, so they overlap; the left
    // part, at 0.7, is far outside.
    body.SetPose({1.7f, 0.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f)); // right part at 2.7, inside
    stage.Steps(1);
    ASSERT_EQ(stage.world.TriggerOverlaps().size(), 1u);
    EXPECT_EQ(stage.world.TriggerOverlaps()[0].first, gate.Collider());
    EXPECT_EQ(stage.world.TriggerOverlaps()[0].second, right);
}

// 20 sleeping stage balls in a grid, one rolling ball shot into them; a
// touched stage ball wakes. Returns every body's final pose as raw bits.
std::vector<std::uint32_t> StageRoll(int steps)
{
    Stage stage;
    std::vector<Body*> stageBalls;
    std::vector<Trigger*> senses;
    for (int i = 0; i < 20; ++i)
    {
        // Five balls to a row, one unit apart on x, with rows 1.2 apart on z starting at 4. Ball
        // 7, for example, stands at x = 0, z = 5.2.
        Body& b = stage.AddBall(
            {-2.f + static_cast<float>(i % 5), 0.5f, 4.f + 1.2f * static_cast<float>(i / 5)}, 0.5f, false);
        b.SetKinematic(true);
        stageBalls.push_back(&b);
        senses.push_back(&stage.AddTrigger(Sphere(0.55f), {0.f, 0.f, 0.f}, &b));
    }
    Body& player = stage.AddBall({0.2f, 0.5f, 0.f});
    player.AddForce({0.3f, 0.f, 9.f}, ForceMode::Impulse);
    for (int s = 0; s < steps; ++s)
    {
        stage.world.Step();
        for (const auto& e : stage.world.TriggerEvents())
            for (std::size_t i = 0; i < senses.size(); ++i)
                if (e.Kind == TriggerEventKind::Enter && stageBalls[i]->IsKinematic() &&
                    (e.First == senses[i]->Collider() || e.Second == senses[i]->Collider()))
                {
                    stageBalls[i]->SetParts(
                        {BodyPart{.Collider = {stage.world.NewSerial(), nullptr}, .Shape = Sphere(0.5f)}});
                    stageBalls[i]->SetKinematic(false);
                }
    }
    std::vector<std::uint32_t> bits;
    // The poses are appended in the world's own order of bodies, so two runs match only if that
    // order repeats as well.
    for (const Body* b : stage.world.Bodies())
    {
        const glm::vec3 p = b->Position();
        const glm::quat q = b->Rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
            bits.push_back(std::bit_cast<std::uint32_t>(f));
    }
    return bits;
}

TEST(WorldTest, SameCallsGiveBitIdenticalResults)
{
    const auto first = StageRoll(600);
    const auto second = StageRoll(600);
    // Twenty stage balls and the player make 21 bodies, each with three position and four rotation
    // values.
    ASSERT_EQ(first.size(), 21u * 7u);
    EXPECT_EQ(first, second);
    // Something really moved: the run is not trivially still.
    const auto start = StageRoll(0);
    EXPECT_NE(first, start);
}

TEST(WorldTest, DumpListsBodiesContactsAndOverlaps)
{
    Stage stage;
    // Labels are what the dump prints for a collider or body, so the texts searched for below
    // depend on them.
    stage.Statics[0]->Label = "Ground";
    Body& ball = stage.AddBall({0.f, 0.5f, 0.f});
    ball.Label = "Ball";
    Trigger& zone = stage.AddTrigger(Box({2.f, 2.f, 2.f}), {0.f, 0.5f, 0.f});
    zone.Label = "Zone";
    stage.Steps(2);
    std::ostringstream out;
    stage.world.Dump(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("step 2\n"), std::string::npos) << text;
    // The text stops after the first decimal of the height, leaving the digits that depend on how
    // the contact settles open.
    EXPECT_NE(text.find("body 2 \"Ball\" dynamic awake pos (0.0000, 0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("contact \"Ground\" \"Ball\""), std::string::npos) << text;
    // As with events, the one made first is named first: the ball was added before the zone.
    EXPECT_NE(text.find("overlap \"Ball\" \"Zone\""), std::string::npos) << text;
}

} // namespace
} // namespace Engine::Physics
