/*
 * Collects start-up callbacks in one process-wide list and runs those of the requested type in the
 * order they were added; one that throws is logged and the next still runs.
 */
#include "engine/core/StartupHooks.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/LogSink.h"

namespace Engine
{
namespace
{

struct Registered
{
    RuntimeInitializeLoadType When;
    std::function<void()> Hook;
};

std::vector<Registered>& Hooks()
{
    static std::vector<Registered> hooks;
    return hooks;
}

} // namespace

void StartupHooks::RuntimeInitializeOnLoad(RuntimeInitializeLoadType when, std::function<void()> hook)
{
    Hooks().push_back({when, std::move(hook)});
}

void StartupHooks::Run(RuntimeInitializeLoadType when)
{
    // Hooks may register further hooks; those run too when their type matches.
    for (std::size_t i = 0; i < Hooks().size(); ++i)
    {
        if (Hooks()[i].When != when || !Hooks()[i].Hook)
            continue;
        // A copy, because a hook that registers another may reallocate the vector and destroy the
        // stored function while it runs.
        auto hook = Hooks()[i].Hook;
        const char* name =
            when == RuntimeInitializeLoadType::BeforeSceneLoad ? "before-scene-load" : "after-scene-load";
        try
        {
            hook();
        }
        catch (...)
        {
            Log::WriteCurrentException(Log::Level::Error,
                                       std::string("Exception in ") + name + " start-up hook",
                                       "unknown exception");
        }
    }
}

} // namespace Engine
