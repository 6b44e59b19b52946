/*
 * Keeps a process-wide registry of modules and runs their callbacks through Guarded, which logs an
 * exception instead of passing it on. InitAll records module names as it goes, and ShutdownAll
 * walks that record backwards. It looks the names up again, so the Shutdown that runs is the one
 * registered at that moment.
 */
#include "engine/core/Module.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/LogSink.h"

namespace Engine
{
namespace
{

struct Registry
{
    std::vector<Module> Registered;
    std::vector<std::string> Initialised; // names, in order of Init
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

void Guarded(const std::string& module, const char* step, const std::function<void()>& run)
{
    if (!run)
        return;
    try
    {
        run();
    }
    catch (...)
    {
        Log::WriteCurrentException(Log::Level::Error, "Module " + module + " failed in " + step,
                                   "unknown exception");
    }
}

} // namespace

void Modules::Register(Module module)
{
    auto& registered = GetRegistry().Registered;
    // The replacement goes to the back, so it now initialises after modules of equal Order
    // registered before it.
    std::erase_if(registered, [&](const Module& m) { return m.Name == module.Name; });
    registered.push_back(std::move(module));
}

void Modules::InitAll()
{
    Registry& registry = GetRegistry();
    // A copy, so an Init that registers modules cannot invalidate this loop; its additions wait
    // for the next InitAll.
    auto ordered = registry.Registered;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Module& a, const Module& b) { return a.Order < b.Order; });
    for (const Module& module : ordered)
    {
        if (std::find(registry.Initialised.begin(), registry.Initialised.end(), module.Name) !=
            registry.Initialised.end())
            continue;
        Guarded(module.Name, "Init", module.Init);
        // Recorded even when Init threw, so its Shutdown still runs.
        registry.Initialised.push_back(module.Name);
    }
}

void Modules::ShutdownAll()
{
    Registry& registry = GetRegistry();
    // Emptied before the callbacks run, so a nested ShutdownAll finds nothing to repeat.
    auto initialised = std::move(registry.Initialised);
    registry.Initialised.clear();
    for (auto name = initialised.rbegin(); name != initialised.rend(); ++name)
    {
        auto found = std::find_if(registry.Registered.begin(), registry.Registered.end(),
                                  [&](const Module& m) { return m.Name == *name; });
        if (found != registry.Registered.end())
            Guarded(found->Name, "Shutdown", found->Shutdown);
    }
}

std::vector<std::string> Modules::Names()
{
    std::vector<std::string> names;
    for (const Module& module : GetRegistry().Registered)
        names.push_back(module.Name);
    return names;
}

} // namespace Engine
