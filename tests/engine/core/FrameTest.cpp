// Phase order within a frame, fixed steps per frame time, time values and
// the headless FrameRunner.
#include <gtest/gtest.h>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"
#include "tests/engine/core/Probe.h"

using namespace Engine;
using EngineTest::CallLog;

namespace
{

// Each fixed step knows its start time (steps so far × 0.02 s), whatever
// frame time brought it: what timed input is applied against.
TEST(Frame, FixedStepsKnowTheirStartTimeAtAnyFrameTime)
{
    // The frame times lie on both sides of the 0.02 s step: a 1/24 s frame holds two or three
    // steps, while many 1/144 s frames hold none.
    for (const float frameTime : {1.f / 24.f, 1.f / 60.f, 1.f / 144.f, 0.02f})
    {
        Testing::FrameRunner runner(frameTime);
        std::vector<double> starts;
        const auto hook =
            FrameHooks::Add(FramePhase::FixedUpdate, [&] { starts.push_back(Time::FixedTime()); });
        // The tolerance absorbs rounding in the summed time. Without it, a sum just under 0.5
        // would run one more frame and could add a 26th step.
        while (Time::Now() < 0.5 - 1e-6)
        {
            runner.Step();
            EXPECT_LE(Time::FixedTime(), Time::Now() + 1e-6) << frameTime;
        }
        FrameHooks::Remove(hook);
        // 0.5 s / 0.02 s = 25 steps, starting at 0, 0.02 and so on up to 0.48.
        ASSERT_EQ(starts.size(), 25u) << frameTime;
        // The comparison is exact, so a start time has to equal index times step length. A running
        // sum of 0.02 would gather rounding error and could miss it.
        for (std::size_t i = 0; i < starts.size(); ++i)
            EXPECT_EQ(starts[i], static_cast<double>(i) * static_cast<double>(Time::FixedDeltaTime()))
                << frameTime;
    }
}

TEST(Frame, PhasesRunInTheDocumentedOrder)
{
    // A frame as long as the fixed step gives exactly one FixedUpdate per frame, which the
    // expected string relies on.
    Testing::FrameRunner runner(0.02f);
    CallLog().clear();
    EngineTest::AddProbe(GameObject::Create("go"), "C");
    // Adding the probe already logged its Awake, so the log is emptied again and starts with the
    // first frame.
    CallLog().clear();
    std::vector<FrameHooks::HookId> hooks;
    // The phases are registered out of running order, with LateUpdate before FixedUpdate and
    // EndOfFrame before Render, so registration order alone cannot produce the expected log.
    for (FramePhase phase :
         {FramePhase::BeforeUpdate, FramePhase::Update, FramePhase::LateUpdate, FramePhase::FixedUpdate,
          FramePhase::AfterFixedStep, FramePhase::EndOfFrame, FramePhase::Render})
        hooks.push_back(FrameHooks::Add(phase, [phase] { CallLog().push_back(ToString(phase)); }));
    // Added last but with order -5, so it runs before the plain Update hook, though still after
    // the components' own Update.
    hooks.push_back(FrameHooks::Add(
        FramePhase::Update, [] { CallLog().push_back("Update(-5)"); }, -5));
    runner.Step();
    for (auto id : hooks)
        FrameHooks::Remove(id);
    // With the hooks removed, the second frame logs only the probe's callbacks, and Start does not
    // come again.
    runner.Step();
    EXPECT_EQ(EngineTest::JoinedLog(), "BeforeUpdate C.Start C.FixedUpdate FixedUpdate AfterFixedStep "
                                       "C.Update Update(-5) Update C.LateUpdate "
                                       "LateUpdate Render EndOfFrame C.FixedUpdate C.Update C.LateUpdate");
    CallLog().clear();
}

TEST(Frame, FixedStepsFollowAccumulatedScaledTime)
{
    struct Case
    {
        float FrameTime;
        float TimeScale;
        int Frames;
        int ExpectedSteps;
    };
    // Expected steps are frames × frame time × scale / 0.02, rounded down. Ten frames of 0.02 s at
    // scale 0.5 make 0.1 s, so 5 steps; the clamped 1/3 s frame holds 16.67, so 16.
    const Case cases[] = {
        {1.f / 60.f, 1.f, 60, 50}, {0.02f, 1.f, 10, 10}, {0.05f, 1.f, 4, 10},
        {0.02f, 0.5f, 10, 5},      {0.02f, 0.f, 10, 0},  {1.f, 1.f, 1, 16}, // clamped to 1/3 s
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "frame " << c.FrameTime << " scale " << c.TimeScale);
        Testing::FrameRunner runner(c.FrameTime);
        Time::SetTimeScale(c.TimeScale);
        int steps = 0;
        float deltaInside = 0.f;
        auto id = FrameHooks::Add(FramePhase::FixedUpdate,
                                  [&]
                                  {
                                      ++steps;
                                      // Inside a fixed step DeltaTime reads the step length, not
                                      // the frame time: 0.02 even in the case with 0.05 s frames.
                                      deltaInside = Time::DeltaTime();
                                  });
        runner.Step(c.Frames);
        FrameHooks::Remove(id);
        // The time scale is global, so it is put back before the checks and the next case.
        Time::SetTimeScale(1.f);
        EXPECT_EQ(steps, c.ExpectedSteps);
        if (steps > 0)
        {
            EXPECT_FLOAT_EQ(deltaInside, 0.02f);
        }
    }
}

TEST(Frame, TimeAdvancesScaledAndUnscaled)
{
    Testing::FrameRunner runner(0.1f);
    runner.Step(2);
    Time::SetTimeScale(2.f);
    // Scaled time is 0.1 + 0.1 + 0.2 = 0.4 s, while unscaled time is 3 × 0.1 = 0.3 s.
    runner.Step(1);
    EXPECT_EQ(Time::FrameCount(), 3);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::TimeSinceStart(), 0.4f, 1e-5f);
    EXPECT_NEAR(Time::UnscaledTime(), 0.3f, 1e-5f);
    // A negative scale is clamped to 0, so time can stop but not run backwards.
    Time::SetTimeScale(-1.f);
    EXPECT_EQ(Time::TimeScale(), 0.f);
    Time::SetTimeScale(1.f);
}

TEST(Frame, StepUntilStopsWhenDoneOrGivesUp)
{
    Testing::FrameRunner runner;
    EXPECT_TRUE(runner.StepUntil([] { return Time::FrameCount() == 5; }));
    EXPECT_EQ(Time::FrameCount(), 5);
    // The second argument limits the frames: the condition never holds, so three more run, 5 + 3 =
    // 8, and the result is false.
    EXPECT_FALSE(runner.StepUntil([] { return false; }, 3));
    EXPECT_EQ(Time::FrameCount(), 8);
}

TEST(Frame, HookAddedOrRemovedWhileItsPhaseRunsTakesEffectNextTime)
{
    Testing::FrameRunner runner;
    int added = 0;
    FrameHooks::HookId inner = 0;
    FrameHooks::HookId second = 0;
    auto outer = FrameHooks::Add(FramePhase::Update,
                                 [&]
                                 {
                                     // The id doubles as a flag, so the inner hook is added only
                                     // in the first frame. It first runs in the second, which
                                     // makes added 2 after three frames.
                                     if (!inner)
                                         inner = FrameHooks::Add(FramePhase::Update, [&] { ++added; });
                                     FrameHooks::Remove(second);
                                 });
    int secondRuns = 0;
    // Removed by the outer hook during the first frame, before its own turn, so it must not run
    // even once.
    second = FrameHooks::Add(FramePhase::Update, [&] { ++secondRuns; });
    runner.Step(3);
    FrameHooks::Remove(outer);
    FrameHooks::Remove(inner);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(secondRuns, 0);
}

TEST(StartupAndModules, RunInOrderAndOnce)
{
    std::vector<std::string> order;
    StartupHooks::RuntimeInitializeOnLoad(RuntimeInitializeLoadType::AfterSceneLoad,
                                          [&] { order.push_back("after"); });
    StartupHooks::RuntimeInitializeOnLoad(RuntimeInitializeLoadType::BeforeSceneLoad,
                                          [&] { order.push_back("before"); });
    // Lower order starts first and stops last: "early" at -10 wraps "late" at 10, although "late"
    // is registered first.
    Modules::Register(
        {"late", [&] { order.push_back("init late"); }, [&] { order.push_back("stop late"); }, 10});
    Modules::Register(
        {"early", [&] { order.push_back("init early"); }, [&] { order.push_back("stop early"); }, -10});
    Modules::InitAll();
    // A second InitAll must not run the init callbacks again; the expected list holds each of them
    // once.
    Modules::InitAll();
    StartupHooks::Run(RuntimeInitializeLoadType::BeforeSceneLoad);
    StartupHooks::Run(RuntimeInitializeLoadType::AfterSceneLoad);
    Modules::ShutdownAll();
    // The callbacks registered above capture the local order vector by reference, so they must not
    // run after this test returns. The same names are registered again with empty callbacks.
    Modules::Register({"late", {}, {}, 0});
    Modules::Register({"early", {}, {}, 0});
    EXPECT_EQ(order, (std::vector<std::string>{"init early", "init late", "before", "after", "stop late",
                                               "stop early"}));
}

} // namespace
