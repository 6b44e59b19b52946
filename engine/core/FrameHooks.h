#pragma once
// Engine-side frame phases that modules hook into (input and net polling,
// physics steps, stream frame sources, coroutine resumption, rendering).
//
// One frame, in order:
//   scene loads that were requested earlier complete;
//   BeforeUpdate hooks;
//   pending Start calls; per fixed step (0..n, 0.02 s each): component
//     FixedUpdate, FixedUpdate hooks, AfterFixedStep hooks (physics step,
//     trigger dispatch);
//   pending Start calls; component Update; Update hooks;
//   component LateUpdate; LateUpdate hooks;
//   Render hooks; EndOfFrame hooks; deferred destruction.
#include <cstdint>
#include <functional>

namespace Engine
{

enum class FramePhase
{
    BeforeUpdate,
    Update,
    LateUpdate,
    FixedUpdate,
    AfterFixedStep,
    EndOfFrame,
    Render,
};

struct FrameHooks
{
    using HookId = std::uint64_t;

    // Lower `order` runs first; equal orders run in the order added. A hook
    // added while its phase runs first runs the next time.
    static HookId Add(FramePhase phase, std::function<void()> hook, int order = 0);
    static void Remove(HookId id);

    // Runs one phase's hooks; exceptions are caught and logged. Called by the
    // frame loop.
    static void Run(FramePhase phase);
};

const char* ToString(FramePhase phase);

} // namespace Engine
