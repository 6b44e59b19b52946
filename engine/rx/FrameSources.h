#pragma once
// Streams driven by the engine's frame loop (FrameHooks). Everything starts
// counting on the frame after the subscription, so subscribing in Awake,
// Start or Update behaves the same.
//
// An exception thrown by a subscriber while a frame source pushes is caught
// there, logged (Engine::Log, naming the source) and ends that subscription;
// the frame goes on.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/FrameHooks.h"
#include "engine/rx/Observable.h"

namespace Engine
{
class Object;
}

namespace Engine::Rx
{

namespace Detail
{
// Calls `tick` in every pass of `phase` (once-per-frame phases: from the next
// frame on) until it returns false or the result is disposed. `source` names
// the stream in the log.
Disposable EveryPhase(FramePhase phase, const char* source, std::function<bool()> tick);
} // namespace Detail

// 0, 1, 2, ... once per frame in the Update hooks (after components' Update).
Observable<std::int64_t> EveryUpdate();
// Once per frame after components' LateUpdate.
Observable<std::int64_t> EveryLateUpdate();
// Once per fixed step (0.02 s), after components' FixedUpdate.
Observable<std::int64_t> EveryFixedUpdate();
// Once per frame at the end of the frame (after rendering).
Observable<std::int64_t> EveryEndOfFrame();

// One Unit on the next frame, then completes.
Observable<Unit> NextFrame();
// 0 once `frameCount` frames have passed (at least one), then completes.
Observable<std::int64_t> TimerFrame(int frameCount);
// 0, 1, ... after `dueFrames` frames and then every `periodFrames` frames.
Observable<std::int64_t> TimerFrame(int dueFrames, int periodFrames);
// 0 once `seconds` of game time (or real frame time when ignoreTimeScale)
// have passed, then completes. Timer(0) fires on the next frame.
Observable<std::int64_t> Timer(float seconds, bool ignoreTimeScale = false);
// 0, 1, ... after `dueSeconds` and then every `periodSeconds` (at most once
// per frame; periods missed by a long frame are skipped, not burst).
Observable<std::int64_t> Timer(float dueSeconds, float periodSeconds, bool ignoreTimeScale = false);
// Timer(period, period).
Observable<std::int64_t> Interval(float periodSeconds, bool ignoreTimeScale = false);

namespace Detail
{
Observable<std::int64_t> SamplingTicks(Engine::Object* owner);
}

// Samples `sample()` once per frame (Update hooks) and emits the first sample
// at once and then each sample that differs from the previous one. Several
// changes within one frame are seen as the last one only. With an `owner`
// the stream completes when the owner is destroyed and never samples after.
template <class F> auto ObserveEveryValueChanged(Engine::Object* owner, F sample)
{
    using T = std::decay_t<std::invoke_result_t<F&>>;
    return Observable<T>(
        [owner, sample](ObserverPtr<T> down) -> Disposable
        {
            struct State
            {
                F sample;
                std::optional<T> last;
            };
            if (owner != nullptr && Detail::IsGone(owner))
            {
                down->OnCompleted();
                return {};
            }
            auto state = std::make_shared<State>(State{sample, std::nullopt});
            try
            {
                state->last.emplace(state->sample());
            }
            catch (...)
            {
                down->OnError(std::current_exception());
                return {};
            }
            down->OnNext(*state->last);
            return Detail::SamplingTicks(owner).SubscribeRaw(Detail::MakeObserver<std::int64_t>(
                [state, down](std::int64_t)
                {
                    std::optional<T> now;
                    try
                    {
                        now.emplace(state->sample());
                    }
                    catch (...)
                    {
                        down->OnError(std::current_exception());
                        return;
                    }
                    if (!(*now == *state->last))
                    {
                        state->last = std::move(now);
                        down->OnNext(*state->last);
                    }
                },
                [down](std::exception_ptr e) { down->OnError(e); }, [down] { down->OnCompleted(); }));
        });
}

template <class F> auto ObserveEveryValueChanged(F sample)
{
    return ObserveEveryValueChanged(static_cast<Engine::Object*>(nullptr), std::move(sample));
}

} // namespace Engine::Rx
