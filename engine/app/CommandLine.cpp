#include "engine/app/CommandLine.h"

#include <iostream>

#include <CLI/CLI.hpp>

namespace Engine::App
{
namespace
{
// Arguments CLI11 could not place that the message does not name yet, in the order given.
std::string Unplaced(const CLI::App& cli, const std::string& message)
{
    std::string text;
    for (const std::string& arg : cli.remaining(true))
        if (message.find(arg) == std::string::npos)
            text += (text.empty() ? "'" : ", '") + arg + "'";
    return text;
}
} // namespace

namespace
{
CLI::Validator NumberCheck(const char* description, bool (*accepts)(double))
{
    return CLI::Validator(
        [description, accepts](std::string& value) -> std::string
        {
            double number = 0;
            if (CLI::detail::lexical_cast(value, number) && accepts(number))
                return {};
            return std::string("expected ") + description + ", got '" + value + "'";
        },
        "", description);
}
} // namespace

CLI::Validator PositiveNumber()
{
    return NumberCheck("a number above 0", [](double n) { return n > 0; });
}

CLI::Validator NonNegativeNumber()
{
    return NumberCheck("a number of 0 or more", [](double n) { return n >= 0; });
}

void AddVersionFlag(CLI::App& cli, const std::string& name, const std::string& version)
{
    cli.set_version_flag("--version", name + " " + version, "Print the version and exit");
}

int ReportParseError(CLI::App& cli, const CLI::ParseError& error, const std::string& name)
{
    // Help and version: printed to standard output, exit 0.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
        return cli.exit(error);
    std::string message = error.what();
    // A missing subcommand or option hides a mistyped one ("qn --bogus"):
    // name what was not understood first.
    const std::string unplaced = Unplaced(cli, message);
    if (!unplaced.empty())
        message = "unknown argument " + unplaced + " (" + message + ")";
    std::cerr << name << ": " << message << "\n"
              << "Run '" << name << " --help' for the usage.\n";
    return UsageExitCode;
}

std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv, const std::string& name)
{
    std::vector<std::string> args;
    for (int i = argc - 1; i > 0; --i)
        args.emplace_back(argv[i]);
    return ParseCommandLine(cli, args, name);
}

std::optional<int> ParseCommandLine(CLI::App& cli, std::vector<std::string>& reversedArgs,
                                    const std::string& name)
{
    // The usage line says the program's name, however it was started.
    if (cli.get_name().empty())
        cli.name(name);
    try
    {
        cli.parse(reversedArgs);
    }
    catch (const CLI::ParseError& e)
    {
        return ReportParseError(cli, e, name);
    }
    return std::nullopt;
}

} // namespace Engine::App
