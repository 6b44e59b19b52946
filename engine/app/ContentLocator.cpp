/*
 * Turns a few known folders into an ordered list of places where game content may be, and picks
 * the first that exists. ContentCandidates builds the list from a ContentSearch by path arithmetic
 * alone; FindContent then tests it on disk, and ContentNotFoundMessage prints the same list.
 * ProcessContentSearch fills the ContentSearch from the running process.
 */
#include "engine/app/ContentLocator.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

namespace Engine::App
{

namespace fs = std::filesystem;

std::vector<fs::path> ContentCandidates(const ContentSearch& search)
{
    std::vector<fs::path> candidates;
    auto add = [&candidates](const fs::path& p)
    {
        // Normalising is purely textual (/opt/bin/../share becomes /opt/share), so two spellings
        // of one folder count as duplicates and the earlier place keeps its rank.
        fs::path normal = p.lexically_normal();
        if (std::find(candidates.begin(), candidates.end(), normal) == candidates.end())
            candidates.push_back(std::move(normal));
    };
    add(search.WorkingDir / "content");
    if (search.ExecutableDir.empty())
        return candidates;
    for (const fs::path& relative : search.InstalledRelative)
        add(search.ExecutableDir / relative);
    // From /a/b this adds /a/b/content, /a/content and /content. The root is its own parent, so
    // without the break an absolute path would never end the loop.
    for (fs::path dir = search.ExecutableDir; !dir.empty(); dir = dir.parent_path())
    {
        add(dir / "content");
        if (dir == dir.root_path())
            break;
    }
    return candidates;
}

std::optional<fs::path> FindContent(const ContentSearch& search)
{
    std::error_code ec;
    for (const fs::path& candidate : ContentCandidates(search))
        if (fs::is_directory(candidate, ec))
            return candidate;
    return std::nullopt;
}

ContentSearch ProcessContentSearch(const std::string& productName)
{
    std::error_code ec;
    ContentSearch search;
    search.WorkingDir = fs::current_path(ec);
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A successful read_symlink clears ec, so an earlier failure of current_path does not count
    // here.
    if (!ec)
        search.ExecutableDir = exe.parent_path();
    search.InstalledRelative = {fs::path("..") / "share" / productName / "content",
                                fs::path("..") / "share" / "games" / productName / "content"};
    return search;
}

std::string ContentNotFoundMessage(const ContentSearch& search)
{
    std::string looked;
    for (const fs::path& candidate : ContentCandidates(search))
        looked += fmt::format("\n  {}", candidate.string());
    const fs::path relative =
        search.InstalledRelative.empty() ? fs::path("content") : search.InstalledRelative[0];
    const fs::path installed =
        search.ExecutableDir.empty() ? relative : (search.ExecutableDir / relative).lexically_normal();
    return fmt::format("No game content folder found. Looked in:{}\nPass --content DIR (the content/ folder "
                       "of the source tree), or install the game (cmake --install, or the .deb package) so "
                       "that its content is in {}.",
                       looked, installed.string());
}

} // namespace Engine::App
