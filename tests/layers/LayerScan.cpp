/*
 * Checks the include lines of a source tree against a table that ranks its top folders on floors,
 * the lowest first. FloorTable::Read loads the table, Scan walks the folders it lists and collects
 * findings and a graph of module folders, and Report turns the result into text. Cycles are worked
 * out once the walk has completed the graph, and are split into those between floors and those
 * within one only on request. Graph and cycles hold folder names without floors, so the later
 * calls need the same table that Scan was given.
 */
#include "tests/layers/LayerScan.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace Quorl::Layers
{
namespace
{

// Without a slash find returns npos and the whole path comes back: "engine/assets/Resources.h"
// gives "engine", "main.cpp" gives itself.
std::string TopFolder(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    // An empty file sets the fail bit on text because nothing is inserted, but str() still returns
    // an empty string.
    text << in.rdbuf();
    return text.str();
}

bool IsSource(const std::filesystem::path& file)
{
    // extension() keeps the dot and the letter case, so a file ending in ".H" is not scanned.
    static const std::set<std::string> extensions = {".h", ".hpp", ".inl", ".cpp", ".cc"};
    return extensions.contains(file.extension().string());
}

// Tarjan's strongly connected components over the folder graph.
std::vector<std::vector<std::string>> Cycles(const std::map<std::string, std::set<std::string>>& graph)
{
    // index numbers nodes in order of first visit; low is the smallest index a node is known to
    // reach on the stack. For a -> b -> a: a gets 0 and b gets 1, b sees a on the stack and its
    // low drops to 0, so b closes no group. Back in a, low equals index, and b and a are popped
    // together.
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> groups;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& node)
    {
        index[node] = low[node] = next++;
        stack.push_back(node);
        onStack.insert(node);
        // A folder that is only included and includes nothing has no entry in the graph, hence
        // find instead of at().
        if (auto edges = graph.find(node); edges != graph.end())
            for (const std::string& to : edges->second)
            {
                // A node already visited but off the stack belongs to a finished group. Its index
                // must not lower this one, or separate groups would run together.
                if (!index.contains(to))
                {
                    visit(to);
                    low[node] = std::min(low[node], low[to]);
                }
                else if (onStack.contains(to))
                    low[node] = std::min(low[node], index[to]);
            }
        if (low[node] == index[node])
        {
            std::vector<std::string> group;
            std::string member;
            do
            {
                member = stack.back();
                stack.pop_back();
                onStack.erase(member);
                group.push_back(member);
            } while (member != node);
            // A lone folder is no cycle. Scan adds no edge from a module to itself, so nothing is
            // lost here.
            if (group.size() > 1)
            {
                // Members come off the stack in visit order; sorting gives them a fixed order in
                // the report.
                std::sort(group.begin(), group.end());
                groups.push_back(std::move(group));
            }
        }
    };
    for (const auto& [node, edges] : graph)
        if (!index.contains(node))
            visit(node);
    return groups;
}

} // namespace

// Throws on a line it can't read, with file and line number, so a typing mistake can't silently
// weaken the rules.
FloorTable FloorTable::Read(const std::filesystem::path& file)
{
    FloorTable table;
    std::istringstream in(ReadText(file));
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string kind, first, second;
        // Missing words stay empty and fail the checks below. Words beyond those a kind uses are
        // ignored, while a line of nothing but spaces has no kind and is an error.
        words >> kind >> first >> second;
        if (kind == "floor" && !first.empty())
            table.floors.push_back(first);
        else if (kind == "folder" && !second.empty())
            table.folderFloors[first] = second;
        else if (kind == "platform-header" && !first.empty())
            table.platformHeaderPatterns.push_back(first);
        else
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": cannot read \"" +
                                     line + "\"");
    }
    // Done after the loop so that a folder line may stand before the line that declares its floor.
    for (const auto& [folder, floor] : table.folderFloors)
        if (table.Rank(floor) < 0)
            throw std::runtime_error(file.string() + ": folder " + folder + " stands on the unknown floor " +
                                     floor);
    return table;
}

// An empty result means the folder is not in the table; Scan uses that to skip includes of outside
// code.
std::string FloorTable::FloorOf(const std::string& topFolder) const
{
    auto found = folderFloors.find(topFolder);
    return found == folderFloors.end() ? std::string() : found->second;
}

// The rank is the position among the floor lines, so the first one is 0 and the lowest. Unknown
// names give -1, below every real floor.
int FloorTable::Rank(const std::string& floor) const
{
    auto found = std::find(floors.begin(), floors.end(), floor);
    return found == floors.end() ? -1 : static_cast<int>(found - floors.begin());
}

std::vector<Include> ReadIncludes(const std::string& file, const std::string& text)
{
    // Captures the opening delimiter and the path: "#  include <a/b.h>" gives a/b.h, not quoted.
    // Each line is matched alone, so an include inside a block comment or an inactive #if counts
    // too.
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        std::smatch match;
        if (std::regex_search(line, match, directive))
            includes.push_back({file, number, match[2].str(), match[1].str() == "\""});
    }
    return includes;
}

bool MayIncludePlatform(const std::string& file, const FloorTable& table)
{
    const std::string top = TopFolder(file);
    // "engine" is compared with the floor, not the folder, so every folder the table puts on that
    // floor qualifies.
    if (table.FloorOf(top) == "engine" || top == "bench")
        return true;
    return file.starts_with("tests/engine/") || file.starts_with("fuzz/engine/");
}

std::string ModuleOf(const std::filesystem::path& sourceRoot, const std::string& path)
{
    const std::filesystem::path relative(path);
    // Climbs to the nearest folder with a CMakeLists.txt. If only engine/assets has one,
    // engine/assets/x/A.h belongs to engine/assets. The source root is never tried, because the
    // loop ends at the empty path; the file's own folder is used then.
    for (std::filesystem::path folder = relative.parent_path(); !folder.empty();
         folder = folder.parent_path())
        if (std::filesystem::exists(sourceRoot / folder / "CMakeLists.txt"))
            return folder.generic_string();
    const std::string own = relative.parent_path().generic_string();
    return own.empty() ? path : own;
}

namespace
{

std::vector<std::vector<std::string>> CyclesOnFloors(const std::vector<std::vector<std::string>>& cycles,
                                                     const FloorTable& table, bool acrossFloors)
{
    std::vector<std::vector<std::string>> kept;
    for (const auto& group : cycles)
    {
        std::set<std::string> floors;
        for (const std::string& folder : group)
            floors.insert(table.FloorOf(TopFolder(folder)));
        // true keeps groups that span several floors, false those on a single one, so each cycle
        // falls into exactly one of the two lists.
        if ((floors.size() > 1) == acrossFloors)
            kept.push_back(group);
    }
    return kept;
}

} // namespace

std::vector<std::vector<std::string>> ScanResult::CyclesBetweenFloors(const FloorTable& table) const
{
    return CyclesOnFloors(cycles, table, true);
}

std::vector<std::vector<std::string>> ScanResult::CyclesWithinFloors(const FloorTable& table) const
{
    return CyclesOnFloors(cycles, table, false);
}

ScanResult Scan(const std::filesystem::path& sourceRoot, const FloorTable& table)
{
    // Compiled once for the whole walk; a malformed pattern throws here before any file is read.
    std::vector<std::regex> platform;
    for (const std::string& pattern : table.platformHeaderPatterns)
        platform.emplace_back(pattern);

    ScanResult result;
    std::map<std::string, std::string> modules; // path -> module folder, looked up once
    auto moduleOf = [&](const std::string& path)
    {
        auto found = modules.find(path);
        if (found == modules.end())
            found = modules.emplace(path, ModuleOf(sourceRoot, path)).first;
        return found->second;
    };
    for (const auto& [folder, floor] : table.folderFloors)
    {
        const std::filesystem::path root = sourceRoot / folder;
        // The table may list a folder that this tree doesn't have.
        if (!std::filesystem::is_directory(root))
            continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file() && IsSource(entry.path()))
                files.push_back(entry.path());
        // Directory iteration has no defined order; sorting keeps the findings in the same order
        // from run to run.
        std::sort(files.begin(), files.end());
        const int rank = table.Rank(floor);
        for (const auto& path : files)
        {
            const std::string file = std::filesystem::relative(path, sourceRoot).generic_string();
            const std::string module = moduleOf(file);
            ++result.filesScanned;
            for (const Include& include : ReadIncludes(file, ReadText(path)))
            {
                ++result.includesScanned;
                // Tested before the filter below, which drops angle-bracket includes, the usual
                // form for platform headers.
                if (!MayIncludePlatform(file, table) &&
                    std::any_of(platform.begin(), platform.end(),
                                [&](const std::regex& p) { return std::regex_search(include.spelling, p); }))
                    result.platformHeaders.push_back(
                        {include, "a platform header outside the engine: go through engine/ instead"});
                // Only a quoted path with a slash is read as relative to the source root.
                // "LayerScan.h" or <vector> is counted but adds no edge.
                if (!include.quoted || include.spelling.find('/') == std::string::npos)
                    continue;
                const std::string target = TopFolder(include.spelling);
                const std::string targetFloor = table.FloorOf(target);
                if (targetFloor.empty())
                    continue;
                const std::string targetModule = moduleOf(include.spelling);
                if (targetModule != module)
                    result.folderGraph[module].insert(targetModule);
                // A file on rank 1 may include ranks 0 and 1, but rank 2 is a finding. The floor
                // named "checks" is exempt, though its edges are already in the graph and can
                // still form cycles.
                if (floor != "checks" && table.Rank(targetFloor) > rank)
                    result.upward.push_back({include, "from the " + floor + " floor up to the " +
                                                          targetFloor + " floor: offer a hook on the " +
                                                          floor + " floor and install it from above"});
            }
        }
    }
    result.cycles = Cycles(result.folderGraph);
    return result;
}

std::string Report(const ScanResult& result, const FloorTable& table)
{
    std::ostringstream out;
    out << result.filesScanned << " files, " << result.includesScanned << " includes\n";
    out << result.upward.size() << " upward includes\n";
    for (const Finding& f : result.upward)
        out << "  " << f.include.file << ":" << f.include.line << ": \"" << f.include.spelling << "\" "
            << f.why << "\n";
    out << result.platformHeaders.size() << " platform headers outside the engine\n";
    for (const Finding& f : result.platformHeaders)
        out << "  " << f.include.file << ":" << f.include.line << ": <" << f.include.spelling << "> " << f.why
            << "\n";
    out << "folder graph (module folder [floor] -> folders it includes):\n";
    for (const auto& [from, to] : result.folderGraph)
    {
        out << "  " << from << " [" << table.FloorOf(TopFolder(from)) << "] ->";
        for (const std::string& t : to)
            out << " " << t;
        out << "\n";
    }
    const auto between = result.CyclesBetweenFloors(table);
    // The subtraction holds because each cycle is either between floors or within one.
    out << between.size() << " folder cycles between floors, " << result.cycles.size() - between.size()
        << " within a floor\n";
    for (const auto& group : result.cycles)
    {
        out << "  cycle:";
        for (const std::string& folder : group)
            out << " " << folder << " [" << table.FloorOf(TopFolder(folder)) << "]";
        out << "\n";
    }
    return out.str();
}

} // namespace Quorl::Layers
