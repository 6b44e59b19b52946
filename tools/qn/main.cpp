// qn: the framework's command-line tool. Command groups register themselves
// (see CommandGroup.h); this file only assembles and runs them.
#include <exception>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>

#include "engine/app/CommandLine.h"
#include "qn/startup/ConfigHooks.h"
#include "tools/qn/CommandGroup.h"

int main(int argc, char** argv)
{
    QN::Startup::InstallConfigHooks();
    CLI::App app{
        "qn: encrypt and decrypt, inspect and edit save records, and the framework's other data formats"};
    app.require_subcommand(1);
    Engine::App::AddVersionFlag(app, "qn", QUORL_VERSION);
    for (const auto& group : QN::Tool::CommandGroup::All())
    {
        CLI::App* sub = app.add_subcommand(group.Name, group.Description);
        sub->require_subcommand(1);
        group.AddCommands(*sub);
    }
    try
    {
        if (const std::optional<int> done = Engine::App::ParseCommandLine(app, argc, argv, "qn"))
            return *done;
    }
    catch (const QN::Tool::UsageError& e)
    {
        std::cerr << "qn: " << e.what() << "\nRun 'qn --help' for the usage.\n";
        return Engine::App::UsageExitCode;
    }
    catch (const std::exception& e)
    {
        std::cerr << "qn: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
