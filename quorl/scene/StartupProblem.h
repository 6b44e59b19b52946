#pragma once
// What the player sees when the game cannot go on (missing start-up data, a
// scene that is not in the build, a scene without its scene component): one
// error line in the log and a full-screen message saying what is wrong,
// instead of a black window. The message stays until the game is restarted.
// A run without a window (headless) ends with exit code 1 instead, as no one
// is there to read it.
#include <optional>
#include <string>

namespace Quorl::Common
{

struct StartupProblem
{
    // Logs `message` as an error and shows it on screen (the latest one).
    static void Report(const std::string& message);
    // The message on screen, if any.
    static std::optional<std::string> Current();
    // Removes the screen (tests, a fresh start in the same process).
    static void Clear();
};

} // namespace Quorl::Common
