#pragma once
// Engine modules (physics, input, net, render, ...) plug into the application
// by registering Init/Shutdown here and hooking frame phases in Init; the
// frame loop never calls a module by name.
#include <functional>
#include <string>
#include <vector>

namespace Engine
{

struct Module
{
    std::string Name;
    std::function<void()> Init;
    std::function<void()> Shutdown;
    int Order = 0; // lower initialises first and shuts down last
};

struct Modules
{
    // A module registered twice by name replaces the earlier entry.
    static void Register(Module module);
    static void InitAll();     // in Order; each once until ShutdownAll
    static void ShutdownAll(); // in reverse order of initialisation
    static std::vector<std::string> Names();
};

} // namespace Engine
