// Frame-driven streams on the headless frame loop: sampling semantics,
// frame and time throttling, timers, lifetime binding and the handling of
// exceptions thrown by subscribers.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/rx/FrameSources.h"
#include "engine/rx/Subject.h"

namespace
{

using namespace Engine::Rx;
using Engine::Testing::FrameRunner;
using RxTest::Recorder;

// Runs a per-frame action from its Update (before the Update hooks that
// drive the frame sources).
class FrameScript : public Engine::Component
{
public:
    // May stay empty; Update then just counts the frame.
    std::function<void(std::int64_t frame)> OnFrame;

protected:
    void Update() override
    {
        if (OnFrame)
        {
            // The index is passed before it is incremented, so the first Update reports frame 0
            // and Step(n) covers frames 0 to n - 1.
            OnFrame(frameIndex);
        }
        ++frameIndex;
    }

private:
    std::int64_t frameIndex = 0;
};

// Puts a FrameScript on a new object. The action is set before any frame is stepped, so it sees
// frame 0. The actions in these tests capture locals by reference, so frames may be stepped only
// while those locals are alive.
FrameScript* MakeScript(std::function<void(std::int64_t)> onFrame)
{
    auto* script = Engine::GameObject::Create("Script")->AddComponent<FrameScript>();
    script->OnFrame = std::move(onFrame);
    return script;
}

// Collects error lines of the engine log.
struct ErrorLog
{
    std::vector<std::string> lines;
    // Needed by the destructor to take the listener out again.
    Engine::Log::ListenerId id;
    ErrorLog()
    {
        // The listener holds this object's address, so the log must not call it after the object
        // is gone. The destructor's RemoveListener ends that link.
        id = Engine::Log::AddListener(
            [this](Engine::Log::Level level, std::string_view message)
            {
                if (level == Engine::Log::Level::Error)
                {
                    // The message is only a view, so its text is copied into a string that
                    // outlasts the call.
                    lines.emplace_back(message);
                }
            });
    }
    ~ErrorLog() { Engine::Log::RemoveListener(id); }
};

struct SamplingCase
{
    const char* name;
    std::vector<std::vector<int>> writesPerFrame; // applied in a component Update, frame by frame
    std::vector<std::string> expected;
};

class ObserveEveryValueChangedTable : public testing::TestWithParam<SamplingCase>
{
};

// The script writes the value in its Update, and the sampler looks later in the same frame. A
// write is therefore seen in the frame that makes it, and several writes collapse into the last
// one.
TEST_P(ObserveEveryValueChangedTable, EmitsTheFirstSampleAndEachChangeSeenOncePerFrame)
{
    const SamplingCase& c = GetParam();
    FrameRunner runner;
    int value = 0;
    int samples = 0;
    MakeScript(
        [&](std::int64_t frame)
        {
            // The run goes two frames past the table, where at() would throw.
            if (frame < static_cast<std::int64_t>(c.writesPerFrame.size()))
            {
                for (int v : c.writesPerFrame.at(frame))
                {
                    value = v;
                }
            }
        });
    Recorder r;
    auto d = r.Record(ObserveEveryValueChanged(
        [&]
        {
            ++samples;
            return value;
        }));
    // The two extra frames write nothing and must emit nothing.
    runner.Step(static_cast<int>(c.writesPerFrame.size()) + 2);
    EXPECT_EQ(r.events, c.expected);
    // With four entries in the table, six frames run; adding the sample at subscription gives 7,
    // which is 4 + 3. Sampling more than once per frame would break this count even if the events
    // still matched.
    EXPECT_EQ(samples, static_cast<int>(c.writesPerFrame.size()) + 3); // at subscription, then once per frame
    d.Dispose();
}

// Each list starts with "0", sampled at subscription before any frame has run. In the revert case
// the value goes to 5 and back to 0 within one Update, so the sampler compares 0 with 0 and stays
// silent.
INSTANTIATE_TEST_SUITE_P(
    Table, ObserveEveryValueChangedTable,
    testing::Values(SamplingCase{"nothing_changes", {{}, {}}, {"0"}},
                    SamplingCase{"each_change", {{1}, {2}, {}, {3}}, {"0", "1", "2", "3"}},
                    SamplingCase{"two_writes_in_a_frame_are_seen_as_the_last", {{1, 2}, {}}, {"0", "2"}},
                    SamplingCase{"write_and_revert_in_a_frame_is_no_change", {{5, 0}}, {"0"}},
                    SamplingCase{"same_value_again_is_no_change", {{4}, {4}, {4}}, {"0", "4"}},
                    SamplingCase{"back_to_an_earlier_value_is_a_change", {{1}, {0}}, {"0", "1", "0"}}),
    [](const testing::TestParamInfo<SamplingCase>& info) { return std::string(info.param.name); });

TEST(ObserveEveryValueChanged, WithAnOwnerCompletesWhenItIsDestroyedAndStopsSampling)
{
    FrameRunner runner;
    auto* owner = Engine::GameObject::Create("Owner");
    int value = 1;
    int samples = 0;
    Recorder r;
    // The returned handle is dropped; only the owner's destruction ends this subscription.
    r.Record(ObserveEveryValueChanged(owner,
                                      [&]
                                      {
                                          ++samples;
                                          return value;
                                      }));
    runner.Step();
    Engine::Destroy(owner);
    // Destruction is deferred, so it takes effect while this frame runs.
    runner.Step();
    value = 2;
    // Counted after the destruction frame, so a sample taken during that frame does not matter.
    // The new value 2 would also show up in the events if the sampler were still alive.
    const int before = samples;
    runner.Step(2);
    EXPECT_EQ(samples, before);
    EXPECT_EQ(r.events, (std::vector<std::string>{"1", "C"}));
}

struct ThrottleFrameCase
{
    const char* name;
    int frames;
    // The entries must be in ascending order and not empty, because the last one decides how many
    // frames run.
    std::vector<std::int64_t> pushFrames; // one push per entry, in that frame (value = its index)
    std::vector<std::string> expected;
};

class ThrottleFirstFrameTable : public testing::TestWithParam<ThrottleFrameCase>
{
};

TEST_P(ThrottleFirstFrameTable, DropsFurtherValuesForNFramesAfterAPassedOne)
{
    const ThrottleFrameCase& c = GetParam();
    FrameRunner runner;
    Subject<int> clicks;
    MakeScript(
        [&](std::int64_t frame)
        {
            // A frame may occur several times in the list. With {0, 0, 1}, frame 0 pushes the
            // values 0 and 1 in turn, and frame 1 pushes 2.
            for (std::size_t i = 0; i < c.pushFrames.size(); ++i)
            {
                if (c.pushFrames[i] == frame)
                {
                    clicks.OnNext(static_cast<int>(i));
                }
            }
        });
    Recorder r;
    auto d = r.Record(clicks.AsObservable().ThrottleFirstFrame(c.frames));
    // Frames count from 0, so reaching frame 4 takes five steps.
    runner.Step(static_cast<int>(c.pushFrames.back()) + 1);
    EXPECT_EQ(r.events, c.expected);
    d.Dispose();
}

// In "n1" value 0 passes in frame 0, which shuts out the rest of frame 0 and all of frame 1. Value
// 3 passes in frame 2, frame 3 is dropped, and value 5 passes in frame 4. The gate thus reopens N
// + 1 frames after a passed value, and with N = 0 it still blocks the rest of the same frame.
INSTANTIATE_TEST_SUITE_P(
    Table, ThrottleFirstFrameTable,
    testing::Values(
        // frames:              0  0  1  2  3  4
        ThrottleFrameCase{"n1", 1, {0, 0, 1, 2, 3, 4}, {"0", "3", "5"}},
        ThrottleFrameCase{"n0_at_most_one_per_frame", 0, {0, 0, 1, 1, 2}, {"0", "2", "4"}},
        ThrottleFrameCase{"n2", 2, {0, 1, 2, 3, 4, 5, 6}, {"0", "3", "6"}},
        ThrottleFrameCase{"quiet_gaps_reopen", 3, {0, 10, 11, 20}, {"0", "1", "3"}}),
    [](const testing::TestParamInfo<ThrottleFrameCase>& info) { return std::string(info.param.name); });

TEST(ThrottleFirst, DropsValuesForTheGivenGameTime)
{
    // A window of 0.25 s falls between two and three frames of 0.1 s, so small rounding errors in
    // the summed time cannot change which value passes.
    FrameRunner runner(0.1f);
    Subject<int> s;
    Recorder r;
    auto d = r.Record(s.AsObservable().ThrottleFirst(0.25f));
    // Push once per 0.1 s frame: values at t = 0.1, 0.2, ..., 1.0.
    for (int i = 1; i <= 10; ++i)
    {
        runner.Step();
        // Pushed after the step, so the value is judged at the time of the frame just run. Dropped
        // values do not extend the window; it runs from the last one that passed.
        s.OnNext(i);
    }
    // Passed at 0.1, reopen at 0.35 -> 0.4, reopen at 0.65 -> 0.7, reopen at 0.95 -> 1.0.
    EXPECT_EQ(r.events, (std::vector<std::string>{"1", "4", "7", "10"}));
    d.Dispose();
}

TEST(EveryUpdate, CountsFromTheFrameAfterSubscribing)
{
    FrameRunner runner;
    std::vector<std::int64_t> seen;
    // Declared outside the script's action so that the handle survives the Update in which it is
    // assigned.
    Disposable d;
    MakeScript(
        [&](std::int64_t frame)
        {
            if (frame == 1)
            {
                d = EveryUpdate().Subscribe([&](std::int64_t n) { seen.push_back(n); });
            }
        });
    // Runs the script's frames 0 and 1; the subscription is made in the second of them.
    runner.Step(2);
    EXPECT_TRUE(seen.empty()); // subscribed in frame 1's Update: nothing in frame 1
    runner.Step(3);
    // The stream numbers its own ticks from 0, whatever the script's frame index was at
    // subscription.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));
    d.Dispose();
    runner.Step();
    EXPECT_EQ(seen.size(), 3u);
}

TEST(EveryUpdate, AThrowingSubscriberIsLoggedAndEndedWhileTheFrameGoesOn)
{
    FrameRunner runner;
    ErrorLog errors;
    int healthy = 0;
    int broken = 0;
    // Subscribed before the healthy one, so that its exception comes up while another subscriber
    // is still waiting for its turn in the same frame.
    auto bad = EveryUpdate().Subscribe(
        [&](std::int64_t)
        {
            ++broken;
            throw std::runtime_error("boom");
        });
    auto good = EveryUpdate().Subscribe([&](std::int64_t) { ++healthy; });
    runner.Step(3);
    // The throwing subscriber is removed after its first tick, while the healthy one gets all
    // three frames, including the one with the exception.
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(healthy, 3);
    // An assertion that stops the test, because the lines below index the first entry.
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("EveryUpdate"), std::string::npos);
    EXPECT_NE(errors.lines[0].find("boom"), std::string::npos);
    good.Dispose();
}

TEST(FrameSources, EveryPhaseRunsInItsPhase)
{
    FrameRunner runner;
    std::vector<std::string> order;
    CompositeDisposable group;
    // The subscriptions are made in an order different from the phases, so the expected sequence
    // can come only from the frame loop and not from the order of subscribing.
    EveryLateUpdate().Subscribe([&] { order.push_back("late"); }).AddTo(group);
    EveryEndOfFrame().Subscribe([&] { order.push_back("end"); }).AddTo(group);
    EveryUpdate().Subscribe([&] { order.push_back("update"); }).AddTo(group);
    int fixedSteps = 0;
    EveryFixedUpdate().Subscribe([&] { ++fixedSteps; }).AddTo(group);
    runner.SetFrameTime(0.04f);
    runner.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"update", "late", "end"}));
    EXPECT_EQ(fixedSteps, 2); // two 0.02 s steps in a 0.04 s frame
    group.Dispose();
}

struct TimerCase
{
    const char* name;
    // A factory rather than a finished stream: the table is built when the tests are registered,
    // whereas the timer must be made once the runner exists and the time scale is set.
    std::function<Observable<std::int64_t>()> make;
    float timeScale;
    int frames; // of 1/60 s
    std::vector<std::string> expected;
};

class TimerTable : public testing::TestWithParam<TimerCase>
{
};

// Records each event as "frames since subscribing:value", or with "C" for completion, so the table
// fixes both the frame and the order.
TEST_P(TimerTable, FiresOnTheExpectedFrames)
{
    const TimerCase& c = GetParam();
    FrameRunner runner;
    // The time scale is global state. It is put back to 1 right after the frames have run, before
    // the result is checked, so that later tests run at normal speed.
    Engine::Time::SetTimeScale(c.timeScale);
    std::vector<std::string> events;
    // Only differences from this count are recorded, so the frame number at which the runner
    // starts does not matter.
    std::int64_t start = Engine::Time::FrameCount();
    auto d = c.make().Subscribe(
        [&](std::int64_t n)
        { events.push_back(std::to_string(Engine::Time::FrameCount() - start) + ":" + std::to_string(n)); },
        [&] { events.push_back(std::to_string(Engine::Time::FrameCount() - start) + ":C"); });
    runner.Step(c.frames);
    Engine::Time::SetTimeScale(1.f);
    EXPECT_EQ(events, c.expected);
    d.Dispose();
}

// At 60 frames a second, 0.5 s is 30 frames, 0.25 s is 15 and 0.1 s is 6. TimerFrame(2, 3) fires
// first after 2 frames and then every 3, giving 2, 5 and 8. One-shot timers complete in the frame
// they fire, while the periodic ones run on and show no "C".
INSTANTIATE_TEST_SUITE_P(
    Table, TimerTable,
    testing::Values(
        TimerCase{"timer_half_second", [] { return Timer(0.5f); }, 1.f, 40, {"30:0", "30:C"}},
        TimerCase{"timer_zero_fires_next_frame", [] { return Timer(0.f); }, 1.f, 3, {"1:0", "1:C"}},
        TimerCase{"paused_time_stops_a_timer", [] { return Timer(0.1f); }, 0.f, 20, {}},
        TimerCase{
            "unscaled_timer_ignores_the_pause", [] { return Timer(0.1f, true); }, 0.f, 20, {"6:0", "6:C"}},
        TimerCase{"interval", [] { return Interval(0.25f); }, 1.f, 46, {"15:0", "30:1", "45:2"}},
        TimerCase{"timer_frame", [] { return TimerFrame(3); }, 1.f, 5, {"3:0", "3:C"}},
        TimerCase{"periodic_timer_frame", [] { return TimerFrame(2, 3); }, 1.f, 9, {"2:0", "5:1", "8:2"}},
        TimerCase{"next_frame",
                  [] { return NextFrame().Select([] { return std::int64_t{0}; }); },
                  1.f,
                  3,
                  {"1:0", "1:C"}}),
    [](const testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

// None of the handles is kept, yet the streams must run on: dropping a handle does not dispose its
// subscription.
TEST(FrameSources, SubscriptionsWhoseHandlesWereDroppedRunToTheirEnd)
{
    FrameRunner runner;
    std::vector<std::string> log;
    Timer(0.f).Subscribe([&](std::int64_t) { log.push_back("timer"); }, [&] { log.push_back("timer done"); });
    NextFrame().Subscribe([&] { log.push_back("next"); });
    EveryUpdate().Take(2).Subscribe([&](std::int64_t n) { log.push_back("tick" + std::to_string(n)); });
    // Fails in its first frame; the log below shows that the other subscriptions lose nothing by
    // it.
    EveryUpdate().Subscribe(
        [&](std::int64_t n)
        {
            if (n == 0)
            {
                throw std::runtime_error("first frame failed");
            }
        });
    runner.Step(3);
    // The first frame gives everything up to "tick0", in the order of subscribing. The second adds
    // "tick1", which uses up Take(2), so the third adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "timer done", "next", "tick0", "tick1"}));
}

TEST(TakeUntilDestroy, CompletesWithTheOwnerAndReleasesTheSource)
{
    FrameRunner runner;
    auto* owner = Engine::GameObject::Create("Loader");
    Subject<int> s;
    Recorder r;
    r.Record(s.AsObservable().TakeUntilDestroy(owner));
    s.OnNext(1);
    Engine::Destroy(owner);
    // Carries out the deferred destruction, which completes the stream. The value 2 pushed
    // afterwards finds no observer.
    runner.Step();
    s.OnNext(2);
    EXPECT_EQ(r.events, (std::vector<std::string>{"1", "C"}));
    EXPECT_FALSE(s.HasObservers());

    auto* gone = Engine::GameObject::Create("Gone");
    Engine::DestroyImmediate(gone); // its memory lasts until the end of the frame
    Recorder late;
    late.Record(s.AsObservable().TakeUntilDestroy(gone));
    // An owner that is already destroyed completes the stream during Subscribe, without waiting
    // for a frame.
    EXPECT_EQ(late.events, (std::vector<std::string>{"C"}));
}

TEST(TakeUntilDestroy, DisposingFirstLeavesTheOwnerWithoutAListener)
{
    FrameRunner runner;
    auto* owner = Engine::GameObject::Create("Loader");
    Subject<int> s;
    bool completed = false;
    auto d = s.AsObservable().TakeUntilDestroy(owner).Subscribe([](int) {}, [&] { completed = true; });
    // Disposing is not completing: the owner's later destruction must not reach the completion
    // callback.
    d.Dispose();
    Engine::Destroy(owner);
    runner.Step();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(s.HasObservers());
}

// An empty component, needed only as something to bind a subscription to.
class Holder : public Engine::Component
{
};

TEST(AddTo, EndsTheSubscriptionWhenTheComponentOrItsObjectIsDestroyed)
{
    FrameRunner runner;
    Subject<int> s;
    auto* go = Engine::GameObject::Create("Owner");
    auto* holder = go->AddComponent<Holder>();
    int byComponent = 0;
    int byObject = 0;
    // One subscription is bound to the component and the other to its object, so destroying the
    // component alone must end just the first.
    s.Subscribe([&](int) { ++byComponent; }).AddTo(holder);
    s.Subscribe([&](int) { ++byObject; }).AddTo(go);
    s.OnNext(1);
    Engine::Destroy(holder);
    s.OnNext(2); // deferred destruction: still alive this frame
    runner.Step();
    s.OnNext(3);
    // The component's subscriber got the values 1 and 2, the object's also 3. The value 4 comes
    // after the object's destruction and reaches neither.
    EXPECT_EQ(byComponent, 2);
    EXPECT_EQ(byObject, 3);
    Engine::Destroy(go);
    runner.Step();
    s.OnNext(4);
    EXPECT_EQ(byObject, 3);
    EXPECT_FALSE(s.HasObservers());
}

TEST(AddTo, ADestroyedOrMissingOwnerDisposesAtOnce)
{
    FrameRunner runner;
    Subject<int> s;
    auto* go = Engine::GameObject::Create("Gone");
    Engine::DestroyImmediate(go);
    auto a = s.Subscribe([](int) {}).AddTo(go);
    // The cast gives the null pointer the type of an owner, so this covers a missing owner, next
    // to the destroyed one above.
    auto b = s.Subscribe([](int) {}).AddTo(static_cast<Engine::Object*>(nullptr));
    EXPECT_TRUE(a.IsDisposed());
    EXPECT_TRUE(b.IsDisposed());
    EXPECT_FALSE(s.HasObservers());
}

TEST(AddTo, AFrameSourceBoundToAComponentStopsWithIt)
{
    FrameRunner runner;
    auto* go = Engine::GameObject::Create("Owner");
    int ticks = 0;
    // Here the source is the frame loop itself, so no push from the test is involved; a
    // subscription that outlived its object would keep ticking.
    EveryUpdate().Subscribe([&] { ++ticks; }).AddTo(go);
    runner.Step(2);
    Engine::Destroy(go);
    runner.Step(3);
    EXPECT_EQ(ticks, 3); // the frame of Destroy still ticks; destruction comes at its end
}

} // namespace
