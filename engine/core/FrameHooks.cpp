/*
 * Keeps one sorted list of callbacks per frame phase and runs a phase's list on request. All state
 * sits in a single process-wide registry. While a phase runs, its active list keeps its shape:
 * additions wait in a side list and removals only set a flag, and Run applies both once the pass
 * is over. Ids come from one counter shared by the phases, so Remove needs no phase and searches
 * them all.
 */
#include "engine/core/FrameHooks.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/LogSink.h"

namespace Engine
{
namespace
{

// Sized from the last enumerator, so Render must stay last in FramePhase; for a phase placed after
// it, at() would throw.
constexpr std::size_t phaseCount = static_cast<std::size_t>(FramePhase::Render) + 1;

struct Hook
{
    FrameHooks::HookId Id;
    int Order;
    std::function<void()> Run;
    bool Removed = false;
};

struct PhaseHooks
{
    std::vector<Hook> Active; // sorted by order, then by id
    std::vector<Hook> Added;  // added while running
    bool Running = false;
};

struct Registry
{
    std::array<PhaseHooks, phaseCount> Phases;
    FrameHooks::HookId NextId = 1;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

void Insert(std::vector<Hook>& hooks, Hook hook)
{
    // Sorted by order, then id: hooks added with orders 0, 5 and 0 get ids 1, 2 and 3 and run as
    // 1, 3, 2.
    auto at = std::upper_bound(hooks.begin(), hooks.end(), hook,
                               [](const Hook& a, const Hook& b)
                               { return a.Order != b.Order ? a.Order < b.Order : a.Id < b.Id; });
    hooks.insert(at, std::move(hook));
}

} // namespace

FrameHooks::HookId FrameHooks::Add(FramePhase phase, std::function<void()> hook, int order)
{
    Registry& registry = GetRegistry();
    HookId id = registry.NextId++;
    PhaseHooks& hooks = registry.Phases.at(static_cast<std::size_t>(phase));
    Hook entry{id, order, std::move(hook)};
    // Inserting into Active during a pass could reallocate it and move the function that is
    // executing.
    if (hooks.Running)
        hooks.Added.push_back(std::move(entry));
    else
        Insert(hooks.Active, std::move(entry));
    return id;
}

void FrameHooks::Remove(HookId id)
{
    for (PhaseHooks& hooks : GetRegistry().Phases)
    {
        for (auto* list : {&hooks.Active, &hooks.Added})
        {
            for (Hook& hook : *list)
            {
                if (hook.Id != id)
                    continue;
                // Erasing during a pass could destroy the very hook that is executing and would
                // shift the indexes Run walks.
                if (hooks.Running)
                    hook.Removed = true;
                else
                    std::erase_if(*list, [id](const Hook& h) { return h.Id == id; });
                return;
            }
        }
    }
}

void FrameHooks::Run(FramePhase phase)
{
    PhaseHooks& hooks = GetRegistry().Phases.at(static_cast<std::size_t>(phase));
    if (hooks.Running)
        return; // a hook running its own phase again would recurse forever
    hooks.Running = true;
    for (std::size_t i = 0; i < hooks.Active.size(); ++i)
    {
        Hook& hook = hooks.Active[i];
        if (hook.Removed || !hook.Run)
            continue;
        // Caught per hook, so one failure neither skips the later hooks nor leaves Running set.
        try
        {
            hook.Run();
        }
        catch (...)
        {
            Log::WriteCurrentException(Log::Level::Error,
                                       std::string("Exception in ") + ToString(phase) + " frame hook",
                                       "unknown exception");
        }
    }
    hooks.Running = false;
    std::erase_if(hooks.Active, [](const Hook& h) { return h.Removed; });
    auto added = std::move(hooks.Added);
    hooks.Added.clear();
    // A hook both added and removed during the pass carries the flag and is dropped here without
    // ever running.
    for (Hook& hook : added)
        if (!hook.Removed)
            Insert(hooks.Active, std::move(hook));
}

const char* ToString(FramePhase phase)
{
    switch (phase)
    {
    case FramePhase::BeforeUpdate:
        return "BeforeUpdate";
    case FramePhase::Update:
        return "Update";
    case FramePhase::LateUpdate:
        return "LateUpdate";
    case FramePhase::FixedUpdate:
        return "FixedUpdate";
    case FramePhase::AfterFixedStep:
        return "AfterFixedStep";
    case FramePhase::EndOfFrame:
        return "EndOfFrame";
    case FramePhase::Render:
        return "Render";
    }
    return "?";
}

} // namespace Engine
