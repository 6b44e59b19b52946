/*
 * Makes the physics components known by name and adds the dump option to the program's command
 * line. The option's three callbacks share one flag: Add clears and binds it, Apply turns the step
 * dump on if it is set, and Finish turns the dump off again.
 */
#include "engine/physics/PhysicsModule.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/app/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Simulation.h"

namespace Engine::Physics
{

void Register()
{
    RegisterComponentTypes();
    RegisterFlags();
}

void RegisterComponentTypes()
{
    ComponentRegistry::Register<Rigidbody>("Rigidbody");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
}

void RegisterFlags()
{
    // Static because the callbacks outlive this call and the command line parser writes through
    // the reference it is given.
    static bool dump = false;
    App::RegisterFlags({.Name = "physics",
                        .Add =
                            [](CLI::App& cli)
                        {
                            // The static keeps its value between runs, so without this a second
                            // run in one process would inherit the flag.
                            dump = false;
                            cli.add_flag(
                                "--physics-dump", dump,
                                "Print the physics world (bodies, contacts, overlaps) after every step");
                        },
                        .Apply =
                            [](std::string&)
                        {
                            if (dump)
                                SetStepDump(&std::cout);
                            return true;
                        },
                        .Finish =
                            [](std::string&)
                        {
                            if (dump)
                            {
                                // Taken back before the flush, so steps after this no longer write
                                // to the stream.
                                SetStepDump(nullptr);
                                std::cout.flush();
                            }
                            return true;
                        }});
}

} // namespace Engine::Physics
