#pragma once
// The `qn` tool is one executable made of command groups (`qn crypt …`,
// `qn save …`). Each group lives in its own folder and file and registers
// itself at static-initialisation time:
//
//     static const QN::Tool::CommandGroup group{"crypt", "Encrypt and decrypt ...", &AddCryptCommands};
//
// `qn_command_group()` in tools/qn/CMakeLists.txt links the group's objects
// straight into `qn`, so the registration is never dropped by the linker.
// Callbacks report failures by throwing; main prints the message and exits 1,
// or 2 for a UsageError.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI
{
class App;
}

namespace QN::Tool
{

// A failure the user can act on; the message says what failed and with which input.
class ToolError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The options given do not make a valid command (missing, conflicting or out of
// range); the message names the option.
class UsageError : public ToolError
{
public:
    using ToolError::ToolError;
};

class CommandGroup
{
public:
    // `setup` receives the group's own subcommand (already named and described)
    // and adds the group's commands to it.
    using Setup = std::function<void(CLI::App& group)>;

    CommandGroup(std::string name, std::string description, Setup setup);

    struct Entry
    {
        std::string Name;
        std::string Description;
        Setup AddCommands;
    };
    // Every registered group, in name order.
    static std::vector<Entry> All();
};

} // namespace QN::Tool
