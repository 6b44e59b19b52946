// Coroutine tasks on the headless frame loop: waits, results and errors,
// cancellation bound to an object's destruction, unobserved errors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/Task.h"
#include "engine/async/UnobservedException.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogSink.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"

namespace
{

using namespace Engine::Async;
using Engine::Testing::FrameRunner;

std::int64_t Frame()
{
    return Engine::Time::FrameCount();
}

// Notes when it goes out of scope, to show a canceled task's locals are destroyed.
struct ScopeMark
{
    // Points to a flag in the test body, which must outlive the coroutine that holds the mark.
    bool* destroyed;
    ~ScopeMark() { *destroyed = true; }
};

// Collects error messages for as long as it lives. The listener keeps `this`, so the object must
// stay where it was built and must unregister itself when it ends.
struct ErrorLog
{
    std::vector<std::string> lines;
    Engine::Log::ListenerId id;
    ErrorLog()
    {
        id = Engine::Log::AddListener(
            [this](Engine::Log::Level level, std::string_view message)
            {
                if (level == Engine::Log::Level::Error)
                {
                    lines.emplace_back(message);
                }
            });
    }
    ~ErrorLog() { Engine::Log::RemoveListener(id); }
};

// Gives every test its own frame runner; time passes only when a test calls Step.
class TaskTest : public testing::Test
{
protected:
    FrameRunner runner;
};

// Takes a function that makes the wait, because every round needs a new one. The function is
// copied into the coroutine, but `frames` is a reference and must outlive the task.
Task<> RecordFrames(std::vector<std::int64_t>& frames, std::function<FrameWait()> wait, int times)
{
    for (int i = 0; i < times; ++i)
    {
        co_await wait();
        frames.push_back(Frame());
    }
}

TEST_F(TaskTest, NextFrameResumesOncePerFrame)
{
    runner.Step();
    const std::int64_t start = Frame();
    std::vector<std::int64_t> frames;
    auto task = RecordFrames(
        frames, [] { return NextFrame(); }, 3);
    // The task has already run up to its first await when the call returns, yet it has recorded
    // nothing.
    EXPECT_TRUE(frames.empty());
    // Two steps more than the three waits need, so a resume after the end would show up as an
    // extra entry.
    runner.Step(5);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{start + 1, start + 2, start + 3}));
    EXPECT_EQ(task.Status(), TaskStatus::Succeeded);
}

struct DelayCase
{
    const char* name;
    float seconds;
    bool ignoreTimeScale;
    float timeScale;
    std::vector<std::int64_t> expectedFramesAfterStart; // of 1/60 s
};

class DelayTable : public TaskTest, public testing::WithParamInterface<DelayCase>
{
};

// Two waits in a row show that the second counts from the end of the first. The recorded frames
// are made relative to the start, so the table does not depend on the frame counter.
TEST_P(DelayTable, ResumesAfterTheGivenTime)
{
    const DelayCase& c = GetParam();
    Engine::Time::SetTimeScale(c.timeScale);
    const std::int64_t start = Frame();
    std::vector<std::int64_t> frames;
    CancellationSource endOfTest; // the paused case never finishes on its own
    auto task = RecordFrames(
        frames, [&] { return Delay(c.seconds, c.ignoreTimeScale); }, 2);
    // Ties the task to the token so it can be ended while `frames` and the case data, which it
    // uses by reference, still exist.
    task.WithCancellation(endOfTest.Token());
    // Goes past the latest expected frame, which is 60.
    runner.Step(70);
    // The time scale is global and would otherwise carry over into later tests.
    Engine::Time::SetTimeScale(1.f);
    endOfTest.Cancel();
    for (auto& f : frames)
    {
        f -= start;
    }
    EXPECT_EQ(frames, c.expectedFramesAfterStart);
}

// With frames of 1/60 s, 0.5 s is 30 frames, or 15 when time runs twice as fast, and 0.1 s is 6. A
// scale of 0 stops the scaled delay altogether but leaves the unscaled one alone.
INSTANTIATE_TEST_SUITE_P(Table, DelayTable,
                         testing::Values(DelayCase{"half_second", 0.5f, false, 1.f, {30, 60}},
                                         DelayCase{"zero_is_the_next_frame", 0.f, false, 1.f, {1, 2}},
                                         DelayCase{"double_speed", 0.5f, false, 2.f, {15, 30}},
                                         DelayCase{"paused", 0.1f, false, 0.f, {}},
                                         DelayCase{"unscaled_ignores_the_pause", 0.1f, true, 0.f, {6, 12}}),
                         [](const testing::TestParamInfo<DelayCase>& info)
                         { return std::string(info.param.name); });

// Sets `flag` from a component's Update in a given frame.
class Trigger : public Engine::Component
{
public:
    std::int64_t atFrame = 0;
    // Must point to a live bool by the frame `atFrame`, because Update writes through it then.
    bool* flag = nullptr;

protected:
    void Update() override
    {
        if (Frame() == atFrame)
        {
            *flag = true;
        }
    }
};

TEST_F(TaskTest, WaitUntilChecksAtOnceThenOncePerFrame)
{
    bool ready = true;
    bool passed = false;
    // The captures live in the closure, which is gone after this statement, and not in the
    // coroutine. That works here only because the task finishes without suspending. Tasks that do
    // suspend take what they need as parameters, which are kept with the coroutine.
    auto immediate = [&]() -> Task<>
    {
        co_await WaitUntil([&] { return ready; });
        passed = true;
    }();
    EXPECT_TRUE(passed); // no frame needed when it already holds
    EXPECT_TRUE(immediate.IsCompleted());

    bool flag = false;
    std::int64_t resumedAt = -1;
    auto* trigger = Engine::GameObject::Create("Trigger")->AddComponent<Trigger>();
    trigger->flag = &flag;
    // Four frames ahead, so the six steps below reach it and go two further.
    trigger->atFrame = Frame() + 4;
    auto later = [](bool& f, std::int64_t& at) -> Task<>
    {
        co_await WaitUntil([&f] { return f; });
        at = Frame();
    }(flag, resumedAt);
    runner.Step(6);
    EXPECT_EQ(resumedAt, trigger->atFrame); // set in Update, seen by the same frame's pass
}

TEST_F(TaskTest, AnExceptionFromTheWaitPredicateIsRethrownAtTheAwait)
{
    std::string caught;
    auto task = [](std::string& out) -> Task<>
    {
        try
        {
            // Puts the throw inside the frame loop. Without this wait the predicate would already
            // be called while the task is being created.
            co_await NextFrame();
            co_await WaitUntil([]() -> bool { throw std::runtime_error("sensor gone"); });
        }
        catch (const std::runtime_error& e)
        {
            out = e.what();
        }
    }(caught);
    runner.Step(2);
    EXPECT_EQ(caught, "sensor gone");
}

TEST_F(TaskTest, AwaitsASceneLoadAndAnythingWithIsDone)
{
    // Builds the scene in code, so the load needs no scene file.
    Engine::SceneManager::RegisterSceneBuilder("Level", [](Engine::Scene& s)
                                               { Engine::GameObject::Create("Ground", &s); });
    std::string loaded;
    auto task = [](std::string& out) -> Task<>
    {
        auto op = Engine::SceneManager::LoadSceneAsync("Level", Engine::LoadSceneMode::Additive);
        co_await op;
        out = op->GetScene() ? op->GetScene()->Name() : "none";
    }(loaded);
    // Even a scene built in code is not loaded within the call; it takes at least a frame.
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_TRUE(runner.StepUntil([&] { return task.IsCompleted(); }, 10));
    // The registration is global, so it is taken back before the checks.
    Engine::SceneManager::UnregisterSceneBuilder("Level");
    EXPECT_EQ(loaded, "Level");

    // Has nothing but IsDone, which is all that co_await asks of a type.
    struct Countdown
    {
        int left;
        bool IsDone() const { return left <= 0; }
    } countdown{3};
    auto* tick = Engine::GameObject::Create("Tick")->AddComponent<Trigger>();
    (void)tick;
    // Takes the countdown by reference: the loop below lowers the very object the task is
    // watching.
    auto waiting = [](Countdown& c) -> Task<int>
    {
        co_await c;
        co_return 7;
    }(countdown);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(waiting.IsCompleted());
        // Lowered before each step, so `left` is 2, 1 and 0 when the frames run. The third frame
        // sees 0 and completes the task, in time for the Result call after the loop.
        --countdown.left;
        runner.Step();
    }
    EXPECT_EQ(waiting.Result(), 7);
}

// Waits a frame before doing anything, so both the value and the exception arrive after the caller
// has suspended. For example, 4 gives 8 and -1 throws.
Task<int> Compute(int v)
{
    co_await NextFrame();
    if (v < 0)
    {
        throw std::invalid_argument("negative");
    }
    co_return v * 2;
}

TEST_F(TaskTest, TasksAwaitTasksForValuesAndErrors)
{
    std::vector<std::string> log;
    auto parent = [](std::vector<std::string>& out) -> Task<int>
    {
        int a = co_await Compute(4);
        out.push_back("a=" + std::to_string(a));
        try
        {
            // The child's exception comes out of the co_await with its own type, so an ordinary
            // catch handles it and the parent goes on.
            co_await Compute(-1);
        }
        catch (const std::invalid_argument& e)
        {
            out.push_back(std::string("caught ") + e.what());
        }
        co_return a + 1;
    }(log);
    // The two Compute calls run one after the other with a frame's wait each, so three steps are
    // enough.
    runner.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a=8", "caught negative"}));
    // The parent returns 8 + 1.
    EXPECT_EQ(parent.Result(), 9);

    auto failing = Compute(-5);
    runner.Step(2);
    EXPECT_TRUE(failing.IsFaulted());
    // Result throws the task's own exception again instead of wrapping it.
    EXPECT_THROW(failing.Result(), std::invalid_argument);
    // Result does not wait. Asking too early is an error of its own, and it cannot be Compute's
    // exception because 1 is not negative.
    EXPECT_THROW(Compute(1).Result(), std::logic_error); // still pending
}

// --- Cancellation -----------------------------------------------------------

struct CancelCase
{
    const char* name;
    // Makes a new wait on each call, since the task under test waits twice.
    std::function<FrameWait()> wait;
};

class CancelOnDestroyTable : public TaskTest, public testing::WithParamInterface<CancelCase>
{
};

// Destroys the owner while its task is suspended, then checks three things: the code after the
// waits never runs, the task's locals are destroyed and the status is Canceled.
TEST_P(CancelOnDestroyTable, TheTaskNeverResumesAfterItsOwnerIsDestroyed)
{
    auto* owner = Engine::GameObject::Create("Owner");
    bool resumed = false;
    bool localsDestroyed = false;
    auto task = [](std::function<FrameWait()> wait, bool& resumedFlag, bool& destroyedFlag) -> Task<>
    {
        // Declared before the first wait, so it exists whichever of the two waits the cancellation
        // finds.
        ScopeMark mark{&destroyedFlag};
        co_await wait();
        // If the first wait ends in the single step below, the task is suspended here when its
        // owner goes.
        co_await wait();
        resumedFlag = true;
    }(GetParam().wait, resumed, localsDestroyed);
    task.AddTo(owner);
    runner.Step(); // the first wait of a frame-bound kind may end here
    Engine::DestroyImmediate(owner);
    // Far longer than two delays of 0.5 s, which take 60 frames together, so a task that had
    // escaped cancellation would have time to resume.
    runner.Step(200);
    EXPECT_FALSE(resumed);
    EXPECT_TRUE(localsDestroyed);
    EXPECT_EQ(task.Status(), TaskStatus::Canceled);
}

// The kinds differ in which wait is pending when the owner is destroyed. After one step
// `next_frame` is in its second wait, while `wait_until_later` needs two frames and is still in
// its first. `wait_until_never` could not resume in any case, so there the status and the
// destroyed locals are what count.
INSTANTIATE_TEST_SUITE_P(
    Table, CancelOnDestroyTable,
    testing::Values(CancelCase{"next_frame", [] { return NextFrame(); }},
                    CancelCase{"delay", [] { return Delay(0.5f); }},
                    CancelCase{"wait_until_never", [] { return WaitUntil([] { return false; }); }},
                    CancelCase{"wait_until_later",
                               [] { return WaitUntil([start = Frame()] { return Frame() > start + 1; }); }}),
    [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(TaskTest, BindingToADestroyedOwnerCancelsAtOnce)
{
    auto* owner = Engine::GameObject::Create("Gone");
    Engine::DestroyImmediate(owner);
    bool resumed = false;
    auto task = [](bool& r) -> Task<>
    {
        co_await NextFrame();
        r = true;
    }(resumed);
    // The owner's destruction is already over, so the binding itself has to cancel the task.
    task.AddTo(owner);
    EXPECT_TRUE(task.IsCanceled());
    runner.Step(2);
    EXPECT_FALSE(resumed);
}

TEST_F(TaskTest, ATaskThatDestroysItsOwnerStopsAtItsNextAwait)
{
    auto* owner = Engine::GameObject::Create("Owner");
    std::vector<std::string> log;
    auto task = [](Engine::GameObject* self, std::vector<std::string>& out) -> Task<>
    {
        co_await NextFrame();
        // Cancels the task from within, while it is running. Running code cannot be unwound from
        // outside, so the cancellation takes effect only at the next co_await.
        Engine::DestroyImmediate(self);
        out.push_back("after destroy"); // still running: no await yet
        co_await NextFrame();
        out.push_back("resumed");
    }(owner, log);
    task.AddTo(owner);
    runner.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"after destroy"}));
    EXPECT_TRUE(task.IsCanceled());
}

TEST_F(TaskTest, AnAwaitedTaskInheritsTheOwnerAndBothStop)
{
    auto* owner = Engine::GameObject::Create("Owner");
    int childTicks = 0;
    bool parentResumed = false;
    // Captures nothing, so the endless coroutine depends on no closure. Only cancellation can end
    // it.
    auto loop = [](int& ticks) -> Task<>
    {
        for (;;)
        {
            co_await NextFrame();
            ++ticks;
        }
    };
    auto parent = [](std::function<Task<>()> child, bool& resumed) -> Task<>
    {
        co_await child();
        resumed = true;
    }([&] { return loop(childTicks); }, parentResumed);
    // Only the parent is bound. The child gets the owner through being awaited, which is what
    // stops its loop.
    parent.AddTo(owner);
    runner.Step(3);
    EXPECT_EQ(childTicks, 3);
    // Unlike DestroyImmediate, this marks the object and leaves the destruction for later in the
    // frame.
    Engine::Destroy(owner);
    runner.Step(3);
    EXPECT_EQ(childTicks, 4); // the frame of Destroy still ran; destruction comes at its end
    EXPECT_FALSE(parentResumed);
    EXPECT_TRUE(parent.IsCanceled());
}

TEST_F(TaskTest, AnUnboundTaskAwaitingACanceledOneGetsTaskCanceled)
{
    CancellationSource source;
    auto child = [](CancellationToken token) -> Task<int>
    {
        (void)token;
        co_await Delay(10.f);
        co_return 1;
    }(source.Token());
    // Binds the child alone. The parent has no token, so it is not canceled along with the child
    // and sees an exception at its await.
    child.WithCancellation(source.Token());
    std::string seen;
    // The task is passed by value, and copies refer to the same running task, so canceling through
    // `child` reaches the one awaited here.
    auto parent = [](Task<int> c, std::string& out) -> Task<>
    {
        try
        {
            co_await c;
            out = "value";
        }
        catch (const TaskCanceled&)
        {
            out = "canceled";
        }
    }(child, seen);
    runner.Step();
    source.Cancel();
    // Checked without another step: Cancel resumes the waiting parent before it returns.
    EXPECT_EQ(seen, "canceled");
    EXPECT_TRUE(parent.IsCompleted());
    // The parent caught the exception, so it ends as an ordinary success.
    EXPECT_FALSE(parent.IsFaulted());
}

// --- Unobserved errors ------------------------------------------------------

TEST_F(TaskTest, AFaultNobodyObservedIsLoggedAndTheFrameGoesOn)
{
    ErrorLog errors;
    int ticks = 0;
    // Runs beside the failing task to show that one task's exception does not keep others from
    // being resumed.
    auto counter = [](int& t) -> Task<>
    {
        for (int i = 0; i < 3; ++i)
        {
            co_await NextFrame();
            ++t;
        }
    }(ticks);
    // No handle to this task is kept, so nobody can ask for its error and it has to be reported.
    [](int) -> Task<>
    {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }(0)
                   .Forget();
    runner.Step(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(errors.lines, (std::vector<std::string>{"Unobserved exception in a task: boom"}));
}

TEST_F(TaskTest, ObservedFaultsAreNotReportedAndACustomHandlerGetsTheRest)
{
    std::vector<std::string> handled;
    // The handler is global and refers to the local `handled`, so it must be removed before this
    // test ends.
    SetUnobservedExceptionHandler(
        [&](std::exception_ptr e)
        {
            try
            {
                // Rethrowing is the way to get at the message inside an exception_ptr.
                std::rethrow_exception(e);
            }
            catch (const std::exception& ex)
            {
                handled.push_back(ex.what());
            }
        });
    {
        auto observed = Compute(-1);
        runner.Step(2);
        // Reading Result counts as observing the error, so this fault is not reported when its
        // handle goes.
        EXPECT_THROW(observed.Result(), std::invalid_argument);
        // Awaiting counts as observing too, even though the catch block ignores what it gets.
        auto awaited = [](Task<int> c) -> Task<>
        {
            try
            {
                co_await c;
            }
            catch (...)
            {
            }
        }(Compute(-2));
        // Nobody asks for this error. The report is due when the last handle goes, at the end of
        // this block.
        auto dropped = Compute(-3);
        runner.Step(2);
        EXPECT_TRUE(handled.empty()); // a handle still holds the unobserved one
    }
    SetUnobservedExceptionHandler(nullptr);
    // All three tasks fail with the same text, so it is the single entry that shows only the
    // dropped one was reported.
    EXPECT_EQ(handled, (std::vector<std::string>{"negative"}));
}

} // namespace
