/*
 * Turns the engine's frame hooks into streams. EveryPhase registers one hook per subscription and
 * runs its tick until the tick returns false or throws, or the subscription is disposed. Counter
 * and Periodic build on it to emit running numbers, and the public functions pick the phase, the
 * unit (frames or seconds) and the limits. Hook and returned disposable share one PhaseState, and
 * much of the care goes into not destroying a tick while it is running.
 */
#include "engine/rx/FrameSources.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/core/LogSink.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace Engine::Rx
{

namespace Detail
{

namespace
{

// Slack for float frame times adding up to a due time (30 x 1/60 s is a hair
// under 0.5 s in float).
constexpr float timeSlack = 1e-5f;

// State of one subscription, reached both from its hook and from the disposable handed to the
// subscriber.
struct PhaseState
{
    FrameHooks::HookId id = 0;
    bool active = true;
    bool ticking = false; // the tick is on the stack: it is released after it returns
    std::function<bool()> tick;
    const char* source = "";
    std::int64_t firstFrame = 0;
};

// Can be called repeatedly; the hook is removed once. The tick is left in place because it may be
// the code that is calling, so callers release it when it isn't running.
void Stop(PhaseState& s)
{
    if (!s.active)
    {
        return;
    }
    s.active = false;
    FrameHooks::Remove(s.id);
}

// The fixed-step phases follow the fixed step, not the frame, so they get no wait for the next
// frame.
bool OncePerFrame(FramePhase phase)
{
    return phase != FramePhase::FixedUpdate && phase != FramePhase::AfterFixedStep;
}

Observable<std::int64_t> Counter(FramePhase phase, const char* source)
{
    return Observable<std::int64_t>(
        [phase, source](ObserverPtr<std::int64_t> down)
        {
            // The count lives in the tick, which is made anew for each subscription, so every
            // subscriber starts at 0.
            return EveryPhase(phase, source,
                              [down, count = std::int64_t{0}]() mutable
                              {
                                  down->OnNext(count++);
                                  return true;
                              });
        });
}

// Fires after `due` and then every `period` units of `advance()` per frame
// (frames or seconds); period < 0 fires once and completes.
template <class Unit, class Advance>
Observable<std::int64_t> Periodic(const char* source, Unit due, Unit period, Advance advance, Unit slack)
{
    return Observable<std::int64_t>(
        [=](ObserverPtr<std::int64_t> down)
        {
            return EveryPhase(FramePhase::Update, source,
                              [=, elapsed = Unit{}, next = due, count = std::int64_t{0}]() mutable
                              {
                                  elapsed += advance();
                                  // `elapsed` grows by one advance per frame. The slack lets a
                                  // timer fire on the frame where rounding leaves the sum just
                                  // short of the due time, not one frame later.
                                  if (elapsed + slack < next)
                                  {
                                      return true;
                                  }
                                  down->OnNext(count++);
                                  if (period < Unit{})
                                  {
                                      down->OnCompleted();
                                      return false;
                                  }
                                  // The overshoot carries over so that a repeating timer doesn't
                                  // drift: with 0.5 s due and 0.52 s elapsed, the next period
                                  // starts with 0.02 s.
                                  elapsed -= next;
                                  // More than a whole period left means a long frame, and the
                                  // missed periods are dropped. With due and period 0.1 s, a 0.35
                                  // s frame leaves 0.25 s, so one value goes out and counting
                                  // restarts from 0.
                                  if (elapsed > period)
                                  {
                                      elapsed = Unit{};
                                  }
                                  next = period;
                                  return true;
                              });
        });
}

} // namespace

// Owned by the frame hook alone. The tick holds the observer, whose
// subscription holds the state: when the hook goes while still subscribed
// (the frame loop drops its hooks at exit with one-shot timers pending), the
// tick is released here, so the two do not keep each other alive.
struct HookHold
{
    explicit HookHold(std::shared_ptr<PhaseState> state)
        : state(std::move(state))
    {
    }
    // Not copyable, since destroying a copy would end a live subscription. The hook's lambda
    // therefore holds it through a shared_ptr, which keeps the lambda itself copyable.
    HookHold(const HookHold&) = delete;
    HookHold& operator=(const HookHold&) = delete;
    std::shared_ptr<PhaseState> state;
    ~HookHold()
    {
        state->active = false;
        // A running tick must not be destroyed under itself; the hook clears it after the tick
        // returns.
        if (!state->ticking)
        {
            state->tick = nullptr;
        }
    }
};

Disposable EveryPhase(FramePhase phase, const char* source, std::function<bool()> tick)
{
    auto state = std::make_shared<PhaseState>();
    state->tick = std::move(tick);
    state->source = source;
    // Subscribing in frame 10 gives a first tick in frame 11, even if this phase is still to come
    // in frame 10. The value 0 lets fixed-step phases tick from their next pass.
    state->firstFrame = OncePerFrame(phase) ? Time::FrameCount() + 1 : 0;
    state->id = FrameHooks::Add(phase,
                                [hold = std::make_shared<HookHold>(state)]
                                {
                                    // Keep the state: disposing from inside the tick removes this hook.
                                    std::shared_ptr<PhaseState> s = hold->state;
                                    if (!s->active || Time::FrameCount() < s->firstFrame)
                                    {
                                        return;
                                    }
                                    // Stays false when the tick throws, so an exception ends the
                                    // subscription just as returning false does.
                                    bool keep = false;
                                    s->ticking = true;
                                    try
                                    {
                                        keep = s->tick();
                                    }
                                    catch (...)
                                    {
                                        Log::WriteCurrentException(
                                            Log::Level::Error, std::string("Exception in a ") + s->source +
                                                                   " subscriber (subscription ended)");
                                    }
                                    s->ticking = false;
                                    // `active` is false here when the subscriber disposed itself
                                    // during the tick. Dispose then left the tick alone, so it is
                                    // released now, which also frees the observer it holds.
                                    if (!keep || !s->active)
                                    {
                                        Stop(*s);
                                        s->tick = nullptr;
                                    }
                                });
    // Captures the state and not the HookHold, so a handle kept by the subscriber doesn't prolong
    // the hold's life beyond the hook's.
    return Disposable::Create(
        [state]
        {
            Stop(*state);
            if (!state->ticking)
            {
                state->tick = nullptr;
            }
        });
}

Observable<std::int64_t> SamplingTicks(Engine::Object* owner)
{
    auto ticks = Counter(FramePhase::Update, "ObserveEveryValueChanged");
    return owner == nullptr ? ticks : ticks.TakeUntilDestroy(owner);
}

} // namespace Detail

Observable<std::int64_t> EveryUpdate()
{
    return Detail::Counter(FramePhase::Update, "EveryUpdate");
}

Observable<std::int64_t> EveryLateUpdate()
{
    return Detail::Counter(FramePhase::LateUpdate, "EveryLateUpdate");
}

Observable<std::int64_t> EveryFixedUpdate()
{
    return Detail::Counter(FramePhase::FixedUpdate, "EveryFixedUpdate");
}

Observable<std::int64_t> EveryEndOfFrame()
{
    return Detail::Counter(FramePhase::EndOfFrame, "EveryEndOfFrame");
}

Observable<Unit> NextFrame()
{
    // The first tick already comes on the next frame, so a count of 1 fires there.
    return TimerFrame(1).AsUnitObservable();
}

Observable<std::int64_t> TimerFrame(int frameCount)
{
    // The period of -1 selects the one-shot path in Periodic. Whole frames add up exactly, so no
    // slack is needed.
    return Detail::Periodic<int>(
        "TimerFrame", std::max(frameCount, 1), -1, [] { return 1; }, 0);
}

Observable<std::int64_t> TimerFrame(int dueFrames, int periodFrames)
{
    // Raising the period to at least 1 also keeps a negative argument from selecting the one-shot
    // path. TimerFrame(2, 3) fires on ticks 2, 5, 8 and so on.
    return Detail::Periodic<int>(
        "TimerFrame", std::max(dueFrames, 1), std::max(periodFrames, 1), [] { return 1; }, 0);
}

namespace
{
auto FrameDelta(bool ignoreTimeScale)
{
    // The delta is read on every tick, so changes of the time scale during the wait take effect.
    return [ignoreTimeScale] { return ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime(); };
}
} // namespace

Observable<std::int64_t> Timer(float seconds, bool ignoreTimeScale)
{
    // With 0 seconds the first tick is already due, even if its delta is 0.
    return Detail::Periodic<float>("Timer", std::max(seconds, 0.f), -1.f, FrameDelta(ignoreTimeScale),
                                   Detail::timeSlack);
}

Observable<std::int64_t> Timer(float dueSeconds, float periodSeconds, bool ignoreTimeScale)
{
    // A period of 0 or less becomes 0, which fires every frame; left negative, it would complete
    // after one value.
    return Detail::Periodic<float>("Timer", std::max(dueSeconds, 0.f), std::max(periodSeconds, 0.f),
                                   FrameDelta(ignoreTimeScale), Detail::timeSlack);
}

Observable<std::int64_t> Interval(float periodSeconds, bool ignoreTimeScale)
{
    return Timer(periodSeconds, periodSeconds, ignoreTimeScale);
}

} // namespace Engine::Rx
