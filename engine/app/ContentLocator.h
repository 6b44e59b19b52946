#pragma once
// Where a program finds its content folder when --content is not given: the
// working directory's content/, the installed copy beside the executable
// (<prefix>/bin/../share/<product>/content, or Debian's place for a game's
// data, <prefix>/games/../share/games/<product>/content), then the nearest
// content/ above the executable (build trees inside the source tree).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine::App
{

struct ContentSearch
{
    std::filesystem::path WorkingDir;
    std::filesystem::path ExecutableDir; // empty when unknown
    // The installed content relative to the executable's folder, in the
    // order looked at; the first is the one named when none is found.
    std::vector<std::filesystem::path> InstalledRelative;
};

// The folders looked at, in order (absolute, normalised).
std::vector<std::filesystem::path> ContentCandidates(const ContentSearch& search);

// The first candidate that is a folder.
std::optional<std::filesystem::path> FindContent(const ContentSearch& search);

// The search for this process: working directory and /proc/self/exe.
ContentSearch ProcessContentSearch(const std::string& productName);

// What to tell the user when no candidate exists.
std::string ContentNotFoundMessage(const ContentSearch& search);

} // namespace Engine::App
