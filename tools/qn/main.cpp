// qn: the framework's command-line tool. Command groups register themselves
// (see CommandGroup.h); this file only assembles and runs them.
#include <exception>
#include <iostream>

#include <CLI/CLI.hpp>

#include "tools/qn/CommandGroup.h"
#include "qn/startup/ConfigHooks.h"

int main(int argc, char** argv)
{
    QN::Startup::InstallConfigHooks();
    CLI::App app{
        "qn: encrypt and decrypt, inspect and edit save records, and the framework's other data formats"};
    app.require_subcommand(1);
    for (const auto& group : QN::Tool::CommandGroup::All())
    {
        CLI::App* sub = app.add_subcommand(group.Name, group.Description);
        sub->require_subcommand(1);
        group.AddCommands(*sub);
    }
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        return app.exit(e);
    }
    catch (const std::exception& e)
    {
        std::cerr << "qn: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
