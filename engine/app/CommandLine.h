#pragma once
// The command-line conventions every program of the project follows:
// `--version` prints "<name> <version>" and exits 0, `--help` exits 0, and a
// usage error names the argument at fault on standard error and exits 2.
#include <optional>
#include <string>
#include <vector>

namespace CLI
{
class App;
class ParseError;
class Validator;
} // namespace CLI

namespace Engine::App
{

inline constexpr int UsageExitCode = 2;

// Checks of a number option whose messages name the value given ("expected
// a number above 0, got 'x'"), for CLI11's own, which print the whole range
// of a double.
CLI::Validator PositiveNumber();
CLI::Validator NonNegativeNumber();

// Adds --version to `cli`.
void AddVersionFlag(CLI::App& cli, const std::string& name, const std::string& version);

// Parses argv; the exit code to stop with when the program is done (help,
// version or a usage error), nothing when it should go on.
std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv, const std::string& name);
// The same for arguments already split, in CLI11's reversed order.
std::optional<int> ParseCommandLine(CLI::App& cli, std::vector<std::string>& reversedArgs,
                                    const std::string& name);

// What a parse error prints and the exit code it stops with.
int ReportParseError(CLI::App& cli, const CLI::ParseError& error, const std::string& name);

} // namespace Engine::App
