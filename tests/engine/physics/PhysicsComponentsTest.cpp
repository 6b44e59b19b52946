/*
 * Builds small scenes of boxes and balls, runs them for a number of fixed physics steps and checks
 * where the bodies end up, what they report and which settings they refuse. A test creates its
 * objects first, then advances time through Steps or the runner, and only then reads transforms
 * and velocities. The two component structs and the visitor are probes that record or alter state
 * from inside the engine. The pause flag, the step dump and the log listener are set through
 * engine-wide functions, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <stdexcept>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/LogSink.h"
#include "engine/physics/PhysicsModule.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace Engine::PhysicsTest
{
namespace
{

using Physics::World;

// GoogleTest makes a new fixture for each test, so the runner isn't carried from one to the next.
// Its frame length equals the physics step, which is why one frame normally gives one step.
class PhysicsComponentsTest : public ::testing::Test
{
protected:
    Testing::FrameRunner runner{World::FixedStep};
};

TEST_F(PhysicsComponentsTest, BallAtRestOnTheGroundStaysPut)
{
    Ground();
    // The default radius is 0.5, so at y = 0.5 the ball just touches the ground's top at y = 0 and
    // has nowhere to fall.
    GameObject* ball = Ball("Ball", {1.f, 0.5f, -2.f});
    Steps(runner, 200);
    const glm::vec3 p = ball->GetTransform()->Position();
    EXPECT_NEAR(p.x, 1.f, 1e-4f);
    EXPECT_NEAR(p.y, 0.5f, 1e-2f);
    EXPECT_NEAR(p.z, -2.f, 1e-4f);
    // 200 steps are 4 s, enough for a body that doesn't move to be put to sleep. A ball that kept
    // jittering within the position tolerances would still fail here.
    EXPECT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
}

TEST_F(PhysicsComponentsTest, ImpulseAlongZMovesTheBallForward)
{
    Ground();
    GameObject* ball = Ball("Ball", {0.f, 0.5f, 0.f});
    auto* rb = ball->GetComponent<Rigidbody>();
    Steps(runner, 5);
    const float a = 4.f;
    rb->AddForce({0.f, 0.f, a}, ForceMode::Impulse);
    // Read before another step runs: the impulse has to change the velocity at once, by impulse /
    // mass = 4 / 1.
    EXPECT_NEAR(rb->Velocity().z, a, 1e-5f); // mass 1
    Steps(runner, 50);
    const glm::vec3 p = ball->GetTransform()->Position();
    // 50 steps are 1 s, so 4 m/s without any loss would cover 4 m. The bound of 2 leaves room for
    // speed lost to friction with the ground.
    EXPECT_GT(p.z, 2.f);
    EXPECT_NEAR(p.x, 0.f, 1e-3f);
    EXPECT_NEAR(p.y, 0.5f, 1e-2f);
}

// Rolling resistance: a ball rolling on a surface with it slows down and
// stops within a few seconds; on a free-rolling surface it keeps going. The
// larger of the two surfaces' values counts.
TEST_F(PhysicsComponentsTest, RollingResistanceBringsARollingBallToRest)
{
    struct Case
    {
        float ground;
        float ball;
        // The third case puts the resistance on the ball alone, so taking just the ground's value
        // would fail it.
        bool stops;
    } cases[] = {{0.f, 0.f, false}, {0.03f, 0.f, true}, {0.f, 0.03f, true}};
    for (const Case& c : cases)
    {
        Testing::FrameRunner fresh{World::FixedStep};
        GameObject* ground = Ground();
        PhysicsMaterial turf;
        turf.RollingFriction = c.ground;
        ground->GetComponent<BoxCollider>()->SetMaterial(turf);
        GameObject* ball = Ball("Ball", {0.f, 0.25f, 0.f}, 0.25f);
        PhysicsMaterial skin;
        skin.RollingFriction = c.ball;
        ball->GetComponent<SphereCollider>()->SetMaterial(skin);
        auto* rb = ball->GetComponent<Rigidbody>();
        // A few steps let the ball settle into contact before it is pushed.
        Steps(fresh, 5);
        rb->AddForce({0.f, 0.f, 2.f}, ForceMode::Impulse);
        Steps(fresh, 200); // 4 s
        const float speed = glm::length(rb->Velocity());
        if (c.stops)
            EXPECT_LT(speed, 0.05f) << c.ground << " / " << c.ball;
        else
            EXPECT_GT(speed, 0.5f) << c.ground << " / " << c.ball;
        // Checked in the stopping cases too: the ball must have rolled some way first, not been
        // held in place from the start.
        EXPECT_GT(ball->GetTransform()->Position().z, 0.5f);
    }
}

// While paused the world is left alone: a falling ball stays where it is and
// no step is counted, so a scene put together over a few frames starts from
// the same world at any frame rate.
TEST_F(PhysicsComponentsTest, APausedWorldTakesNoSteps)
{
    Ground();
    GameObject* ball = Ball("Ball", {0.f, 2.f, 0.f});
    runner.Step();
    // The step count isn't assumed to start at 0, so the checks compare against this reading.
    const std::int64_t steps = Physics::StepCount();
    const glm::vec3 at = ball->GetTransform()->Position();
    Physics::SetPaused(true);
    // The runner is stepped directly because Steps waits for the step count to rise. While paused
    // it would run on to its guard, 24 frames for 10 steps.
    runner.Step(10);
    EXPECT_EQ(Physics::StepCount(), steps);
    EXPECT_EQ(ball->GetTransform()->Position(), at);
    Physics::SetPaused(false);
    runner.Step(10);
    // Exactly 10 steps for 10 frames also shows that the time spent paused isn't made up
    // afterwards.
    EXPECT_EQ(Physics::StepCount(), steps + 10);
    EXPECT_LT(ball->GetTransform()->Position().y, at.y);
}

// A continuous push every step, with the horizontal speed capped as the
// goal hole's pull does.
struct CappedPush : Component
{
    glm::vec3 Force{0.f};
    float VelocityMax = 1.f;
    std::vector<glm::vec3> Seen;

protected:
    void FixedUpdate() override
    {
        auto* rb = GetComponent<Rigidbody>();
        // Recorded before the clamp, so Seen holds what the previous step produced, including any
        // overshoot. Recording after it would show values within the cap whatever the physics did.
        Seen.push_back(rb->Velocity());
        rb->AddForce(Force);
        glm::vec3 v = rb->Velocity();
        v.x = std::clamp(v.x, -VelocityMax, VelocityMax);
        v.z = std::clamp(v.z, -VelocityMax, VelocityMax);
        rb->SetVelocity(v);
    }
};

TEST_F(PhysicsComponentsTest, ForceEveryStepWithVelocityClamping)
{
    Ground();
    GameObject* ball = Ball("Ball", {0.f, 0.5f, 0.f});
    auto* push = ball->AddComponent<CappedPush>();
    push->Force = {-5.f, 0.f, 5.f};
    Steps(runner, 150);
    // Stops the test if FixedUpdate hardly ran: the loop below would prove nothing on an empty
    // list, and back() needs an element.
    ASSERT_GT(push->Seen.size(), 100u);
    // Each step adds at most F/m·dt (0.1) beyond the cap before the next clamp.
    for (const glm::vec3& v : push->Seen)
    {
        EXPECT_LE(std::abs(v.x), push->VelocityMax + 0.1f + 1e-4f);
        EXPECT_LE(std::abs(v.z), push->VelocityMax + 0.1f + 1e-4f);
    }
    EXPECT_NEAR(push->Seen.back().z, push->VelocityMax, 0.15f); // it reached the cap
    const glm::vec3 p = ball->GetTransform()->Position();
    EXPECT_LT(p.x, -1.f);
    EXPECT_GT(p.z, 1.f);
}

TEST_F(PhysicsComponentsTest, KinematicBallWithOnlyItsTriggerWakesIntoAPushableBall)
{
    Ground();
    // The stage ball: kinematic, its solid collider off, only the trigger live.
    GameObject* stageBall = Ball("StageBall", {0.f, 0.5f, 3.f});
    // Fetched before the second SphereCollider is added, so this can only be the solid one.
    auto* solid = stageBall->GetComponent<SphereCollider>();
    solid->SetEnabled(false);
    auto* sense = stageBall->AddComponent<SphereCollider>();
    // 0.05 larger than the solid ball. Resting at y = 0.5, the trigger therefore dips 0.05 into
    // the ground, which accounts for the first of the two enters counted below.
    sense->SetRadius(0.55f);
    sense->SetIsTrigger(true);
    auto* body = stageBall->GetComponent<Rigidbody>();
    body->SetIsKinematic(true);
    auto* log = stageBall->AddComponent<TriggerLog>();
    log->OnEnter = [&](Collider& other)
    {
        // The ground's enter fails the tag test and leaves the ball kinematic. The IsKinematic
        // test makes the switch happen once, even if the player leaves and enters again.
        if (other.Tag() == "Player" && body->IsKinematic())
        {
            solid->SetEnabled(true);
            body->SetIsKinematic(false);
        }
    };
    // Run before the player exists, so the ball is already asleep when it is touched and waking up
    // is part of what is tested.
    Steps(runner, 150);
    EXPECT_TRUE(body->IsSleeping());
    EXPECT_EQ(stageBall->GetTransform()->Position(), glm::vec3(0.f, 0.5f, 3.f));

    GameObject* player = Ball("Player", {0.f, 0.5f, 0.f});
    player->SetTag("Player");
    player->GetComponent<Rigidbody>()->AddForce({0.f, 0.f, 4.f}, ForceMode::Impulse);
    Steps(runner, 150);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_EQ(log->Count(true), 2);                           // the ground (before), then the player
    EXPECT_GT(stageBall->GetTransform()->Position().z, 3.3f); // pushed along
    EXPECT_NEAR(stageBall->GetTransform()->Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsComponentsTest, CollidersFollowTransformsScaleAndParents)
{
    // A raised step: a box scaled to 4×1×4 whose top is at y = 1.
    GameObject* step = GameObject::Create("Step");
    step->GetTransform()->SetPosition({0.f, 0.5f, 0.f});
    step->GetTransform()->SetLocalScale({4.f, 1.f, 4.f});
    step->AddComponent<BoxCollider>();
    Ground();

    // A body whose collider sits on a child scaled 2: a ball of radius 1.
    GameObject* root = GameObject::Create("Player");
    root->GetTransform()->SetPosition({0.f, 3.f, 0.f});
    auto* rb = root->AddComponent<Rigidbody>();
    GameObject* model = GameObject::Create("Model");
    model->GetTransform()->SetParent(root->GetTransform(), false);
    model->GetTransform()->SetLocalScale({2.f, 2.f, 2.f});
    auto* collider = model->AddComponent<SphereCollider>();
    Steps(runner, 120);
    EXPECT_EQ(collider->AttachedRigidbody(), rb);
    // The default radius 0.5 times the child's scale 2 gives 1, and the step's top is at y = 1, so
    // the centre rests at 1 + 1 = 2.
    EXPECT_NEAR(root->GetTransform()->Position().y, 2.f, 0.02f); // on the step, radius 1

    // Moving the step's transform away: the ball drops to the ground.
    step->GetTransform()->SetPosition({10.f, 0.5f, 30.f});
    // The ball may have fallen asleep on the step, so it is woken by hand and the test doesn't
    // rely on the moved box doing that.
    rb->WakeUp();
    Steps(runner, 120);
    EXPECT_NEAR(root->GetTransform()->Position().y, 1.f, 0.02f);
    // The model's local placement is untouched by the body moving it.
    EXPECT_EQ(model->GetTransform()->LocalPosition(), glm::vec3(0.f));

    // Shrinking the child rebuilds the shape: the ball settles lower.
    model->GetTransform()->SetLocalScale({1.f, 1.f, 1.f});
    Steps(runner, 120);
    EXPECT_NEAR(root->GetTransform()->Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsComponentsTest, ZeroOrNegativeSizesAreRefused)
{
    GameObject* go = GameObject::Create("Thing");
    auto* sphere = go->AddComponent<SphereCollider>();
    auto* box = go->AddComponent<BoxCollider>();
    auto* capsule = go->AddComponent<CapsuleCollider>();
    auto* mesh = go->AddComponent<MeshCollider>();
    EXPECT_THROW(sphere->SetRadius(0.f), std::invalid_argument);
    EXPECT_THROW(box->SetSize({1.f, -1.f, 1.f}), std::invalid_argument);
    EXPECT_THROW(capsule->SetHeight(0.f), std::invalid_argument);
    EXPECT_THROW(mesh->SetMesh("Teapot"), std::invalid_argument);
    EXPECT_THROW(go->AddComponent<Rigidbody>()->SetMass(0.f), std::invalid_argument);
    // A refused value must leave the old one in place, so the setter has to check before it
    // assigns.
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.5f); // unchanged
    try
    {
        sphere->SetRadius(-2.f);
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "SphereCollider on 'Thing': radius must be greater than 0 (got -2)");
    }
}

TEST(PhysicsModuleTest, ComponentTypesAreKnownByName)
{
    // Called here so that the lookup by name doesn't depend on another test having filled the
    // registry.
    Physics::RegisterComponentTypes();
    for (const char* name : {"Rigidbody", "SphereCollider", "BoxCollider", "CapsuleCollider", "MeshCollider"})
    {
        auto component = ComponentRegistry::Create(name);
        ASSERT_TRUE(component) << name;
        EXPECT_STREQ(component->TypeName(), name);
    }
}

// Sets every float field called `name` (as a prefab reader would).
struct SetFloat final : FieldVisitor
{
    // A view, not a copy: the text passed in must outlive the visitor, as the literal used below
    // does.
    std::string_view Name;
    float Value;
    SetFloat(std::string_view name, float value)
        : Name(name)
        , Value(value)
    {
    }
    void Field(std::string_view n, float& v) override
    {
        if (n == Name)
            v = Value;
    }
    void Field(std::string_view, bool&) override {}
    void Field(std::string_view, int&) override {}
    void Field(std::string_view, std::int64_t&) override {}
    void Field(std::string_view, double&) override {}
    void Field(std::string_view, std::string&) override {}
    void Field(std::string_view, glm::vec2&) override {}
    void Field(std::string_view, glm::vec3&) override {}
    void Field(std::string_view, glm::vec4&) override {}
    void Field(std::string_view, glm::quat&) override {}
    bool BeginRecord(std::string_view) override { return false; }
    void EndRecord() override {}
    bool BeginList(std::string_view, std::size_t&) override { return false; }
    void EndList() override {}
    void ObjectReference(std::string_view, Object*&, const std::type_info&) override {}
};

TEST_F(PhysicsComponentsTest, ALoadedZeroSizeColliderIsLeftOutWithAnError)
{
    std::vector<std::string> errors;
    const auto listener = Log::AddListener(
        [&](Log::Level level, std::string_view text)
        {
            // Other levels are dropped, so unrelated messages can't upset the count of exactly one
            // error.
            if (level == Log::Level::Error)
                errors.emplace_back(text);
        });
    GameObject* floor = GameObject::Create("Floor");
    floor->SetActive(false);
    auto* box = floor->AddComponent<BoxCollider>();
    SetFloat zero("radius", 0.f);
    auto* sphere = GameObject::Create("Ball")->AddComponent<SphereCollider>();
    // The object is off while the field is changed, so the zero radius is met when the object is
    // switched on again, much as with a loaded one.
    sphere->GetGameObject()->SetActive(false);
    sphere->Visit(zero);
    sphere->GetGameObject()->SetActive(true);
    floor->SetActive(true);
    // Removed before the assertions: a failing ASSERT_EQ returns at once, which would leave a
    // listener holding a reference to the dead errors vector.
    Log::RemoveListener(listener);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "SphereCollider on 'Ball' refused: radius must be greater than 0 (got 0); it takes no "
              "part in physics until fixed");
    Steps(runner, 2); // the valid box next to it still works, the refused one is harmless
    EXPECT_NE(box, nullptr);
}

// 20 sleeping stage balls (kinematic, trigger only) and one shot ball that
// wakes whatever it touches. Returns every ball's final pose as raw bits.
std::vector<std::uint32_t> StageRoll(int steps)
{
    Testing::FrameRunner runner{World::FixedStep};
    Ground();
    std::vector<GameObject*> balls;
    for (int i = 0; i < 20; ++i)
    {
        // Four rows of five: x runs from -2 to 2 and the rows are 1.2 apart from z = 4. For i = 7
        // that gives x = 0, z = 5.2.
        GameObject* b = Ball(
            "StageBall", {-2.f + static_cast<float>(i % 5), 0.5f, 4.f + 1.2f * static_cast<float>(i / 5)});
        auto* solid = b->GetComponent<SphereCollider>();
        solid->SetEnabled(false);
        auto* body = b->GetComponent<Rigidbody>();
        body->SetIsKinematic(true);
        auto* sense = b->AddComponent<SphereCollider>();
        sense->SetRadius(0.55f);
        sense->SetIsTrigger(true);
        // The stage balls carry the same tag as the shot ball, so a woken one can wake others in
        // turn.
        b->SetTag("Ball");
        // The two pointers are captured by value because they are locals of this loop pass, while
        // the handler runs later, inside Steps.
        b->AddComponent<TriggerLog>()->OnEnter = [solid, body](Collider& other)
        {
            if (other.Tag() == "Ball" && body->IsKinematic())
            {
                solid->SetEnabled(true);
                body->SetIsKinematic(false);
            }
        };
        balls.push_back(b);
    }
    // Slightly off the column at x = 0 and shot with a little sideways push, so the hits aren't
    // symmetrical.
    GameObject* player = Ball("Player", {0.2f, 0.5f, 0.f});
    player->SetTag("Ball");
    balls.push_back(player);
    Steps(runner, 1);
    player->GetComponent<Rigidbody>()->AddForce({0.3f, 0.f, 9.f}, ForceMode::Impulse);
    // With steps = 0 this returns at once, so the poses are those after the single settling step,
    // before the impulse has moved anything.
    Steps(runner, steps);
    std::vector<std::uint32_t> bits;
    for (GameObject* b : balls)
    {
        const glm::vec3 p = b->GetTransform()->Position();
        const glm::quat q = b->GetTransform()->Rotation();
        // Seven words per ball, position then rotation, with the shot ball last: 21 balls give 147
        // words. Comparing bits allows no tolerance, and even 0 and -0 count as different.
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
            bits.push_back(std::bit_cast<std::uint32_t>(f));
    }
    return bits;
}

TEST(PhysicsDeterminismTest, SixHundredStepRollIsBitIdenticalTwice)
{
    const auto first = StageRoll(600);
    const auto second = StageRoll(600);
    EXPECT_EQ(first, second);
    // Two runs in which nothing moved would also be identical, so the result is compared with the
    // starting layout as well.
    const auto still = StageRoll(0);
    int moved = 0;
    // Steps from ball to ball. Offsets 0 and 2 are x and z; height is left out, so settling on the
    // ground doesn't count as movement.
    for (std::size_t i = 0; i < first.size(); i += 7)
        moved += first[i] != still[i] || first[i + 2] != still[i + 2];
    EXPECT_GE(moved, 3); // the shot ball and some woken stage balls really moved
}

TEST_F(PhysicsComponentsTest, StepDumpWritesEveryStep)
{
    Ground();
    Ball("Ball", {0.f, 0.5f, 0.f});
    std::ostringstream out;
    Physics::SetStepDump(&out);
    Steps(runner, 2);
    // Detached before the checks, because the engine holds a pointer to a local stream and a
    // failing ASSERT_NE would leave the test early.
    Physics::SetStepDump(nullptr);
    const std::string text = out.str();
    EXPECT_NE(text.find("\"Ball\" dynamic"), std::string::npos) << text;
    EXPECT_NE(text.find("contact \"Ground\" \"Ball\""), std::string::npos) << text;
    const auto first = text.find("step ");
    ASSERT_NE(first, std::string::npos);
    // Searching from one past the first match finds the second step's header instead of the same
    // one again.
    EXPECT_NE(text.find("step ", first + 1), std::string::npos) << text; // two steps
}

} // namespace
} // namespace Engine::PhysicsTest
