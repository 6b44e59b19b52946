#pragma once
// Code that runs once at start-up, before or after the first scene is loaded
// (the application's entry point runs them).
#include <functional>

namespace Engine
{

enum class RuntimeInitializeLoadType
{
    BeforeSceneLoad,
    AfterSceneLoad,
};

struct StartupHooks
{
    static void RuntimeInitializeOnLoad(RuntimeInitializeLoadType when, std::function<void()> hook);
    // Runs the hooks registered for `when` in registration order, each once;
    // exceptions are caught and logged.
    static void Run(RuntimeInitializeLoadType when);
};

} // namespace Engine
