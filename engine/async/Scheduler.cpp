// The waits of suspended tasks, checked once per frame in the Update hooks.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/async/TaskCore.h"
#include "engine/async/UnobservedException.h"
#include "engine/async/Waits.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Engine::Async
{

namespace
{

constexpr float timeSlack = 1e-5f; // float frame times adding up to a due time

struct Entry
{
    std::weak_ptr<Detail::TaskCore> core;
    std::uint64_t ticket;
    std::function<bool()> ready;
};

struct Scheduler
{
    std::vector<Entry> waiting;
    bool hooked = false;

    void Add(Entry e)
    {
        if (!hooked)
        {
            hooked = true;
            FrameHooks::Add(
                FramePhase::Update, [this] { Run(); }, 1000);
        }
        waiting.push_back(std::move(e));
    }

    void Run()
    {
        // Tasks resumed here may wait again: those waits start with the next pass.
        auto current = std::move(waiting);
        waiting.clear();
        std::vector<Entry> kept;
        for (auto& e : current)
        {
            auto core = e.core.lock();
            if (!core || core->WaitTicket() != e.ticket || core->Status() != TaskStatus::Pending)
            {
                continue;
            }
            bool done = false;
            std::exception_ptr error;
            try
            {
                done = e.ready();
            }
            catch (...)
            {
                error = std::current_exception();
            }
            if (done || error)
            {
                core->Resume(error);
            }
            else
            {
                kept.push_back(std::move(e));
            }
        }
        kept.insert(kept.end(), std::make_move_iterator(waiting.begin()),
                    std::make_move_iterator(waiting.end()));
        waiting = std::move(kept);
    }
};

Scheduler& GetScheduler()
{
    static Scheduler* scheduler = new Scheduler(); // outlives every task, even at exit
    return *scheduler;
}

UnobservedExceptionHandler& Handler()
{
    static UnobservedExceptionHandler handler;
    return handler;
}

// Each wait counts frames from the one after it began.
std::function<bool()> AfterThisFrame(std::function<bool()> ready)
{
    return [start = Time::FrameCount(), ready = std::move(ready)]
    { return Time::FrameCount() > start && ready(); };
}

} // namespace

void Detail::ScheduleWait(const std::shared_ptr<TaskCore>& core, std::function<bool()> ready)
{
    // Strong while waiting: a wait keeps its task alive even with no handle left.
    auto keepAlive = core;
    GetScheduler().Add(
        Entry{core, core->WaitTicket(), [keepAlive, ready = std::move(ready)] { return ready(); }});
}

void Detail::ReportUnobserved(std::exception_ptr error) noexcept
{
    try
    {
        if (Handler())
        {
            Handler()(error);
            return;
        }
        try
        {
            std::rethrow_exception(error);
        }
        catch (const std::exception& e)
        {
            Log::Error("Unobserved exception in a task: {}", e.what());
        }
        catch (...)
        {
            Log::Error("Unobserved exception in a task (not a std::exception)");
        }
    }
    catch (...)
    {
        // A failing handler must not take the frame down.
    }
}

void SetUnobservedExceptionHandler(UnobservedExceptionHandler handler)
{
    Handler() = std::move(handler);
}

FrameWait NextFrame()
{
    return FrameWait{AfterThisFrame([] { return true; })};
}

FrameWait Delay(float seconds, bool ignoreTimeScale)
{
    return FrameWait{AfterThisFrame(
        [elapsed = 0.f, seconds, ignoreTimeScale]() mutable
        {
            elapsed += ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
            return elapsed + timeSlack >= seconds;
        })};
}

FrameWait WaitUntil(std::function<bool()> predicate)
{
    return FrameWait{std::move(predicate), true};
}

FrameWait WaitWhile(std::function<bool()> predicate)
{
    return FrameWait{[p = std::move(predicate)] { return !p(); }, true};
}

} // namespace Engine::Async
