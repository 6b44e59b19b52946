#pragma once
// Reads every include of the source tree and measures it against the floors
// of cmake/Floors.cmake: includes that run up a floor, platform headers
// (SDL, GL, Bullet, curl, SQLite) outside the engine, and the include graph
// between module folders (a folder with its own CMakeLists.txt) with its
// cycles, within a floor or across floors.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Quorl::Layers
{

struct FloorTable
{
    std::vector<std::string> floors;                 // bottom up
    std::map<std::string, std::string> folderFloors; // top folder -> floor
    std::vector<std::string> platformHeaderPatterns; // ECMAScript regular expressions

    // Reads the file written at configure time; throws std::runtime_error
    // naming the file and line on a malformed one.
    static FloorTable Read(const std::filesystem::path& file);

    // Empty for a folder outside the table.
    std::string FloorOf(const std::string& topFolder) const;
    // Position bottom up; -1 for an unknown floor.
    int Rank(const std::string& floor) const;
};

struct Include
{
    std::string file; // relative to the source root
    int line = 0;
    std::string spelling;
    bool quoted = false; // "..." rather than <...>
};

struct Finding
{
    Include include;
    std::string why;
};

struct ScanResult
{
    int filesScanned = 0;
    int includesScanned = 0;
    std::vector<Finding> upward;
    std::vector<Finding> platformHeaders;
    // Module folder -> module folders it includes from (itself left out).
    std::map<std::string, std::set<std::string>> folderGraph;
    // Strongly connected groups of two or more module folders.
    std::vector<std::vector<std::string>> cycles;

    // Cycles whose folders stand on more than one floor.
    std::vector<std::vector<std::string>> CyclesBetweenFloors(const FloorTable& table) const;
    // Cycles whose folders all stand on one floor.
    std::vector<std::vector<std::string>> CyclesWithinFloors(const FloorTable& table) const;
};

// Scans the sources (.h, .hpp, .inl, .cpp, .cc) below every folder of the table.
ScanResult Scan(const std::filesystem::path& sourceRoot, const FloorTable& table);

// The includes of one file's text.
std::vector<Include> ReadIncludes(const std::string& file, const std::string& text);

// The module folder of a file or header path relative to the source root:
// the nearest folder above it with a CMakeLists.txt, else its own folder.
std::string ModuleOf(const std::filesystem::path& sourceRoot, const std::string& path);

// Where the platform rule does not reach: the engine, the engine's own
// tests and fuzz targets, and the benchmarks (which time the bare library).
bool MayIncludePlatform(const std::string& file, const FloorTable& table);

// A readable report of the scan (the findings, the folder graph, the cycles).
std::string Report(const ScanResult& result, const FloorTable& table);

} // namespace Quorl::Layers
