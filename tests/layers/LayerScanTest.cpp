// The floors hold over the whole source tree, and the scan catches what
// breaks them (checked on small trees written for each case).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/core/TempFolder.h"
#include "tests/layers/LayerScan.h"

namespace Quorl::Layers
{
namespace
{

// Reads the real table from the path the build passes in as QUORL_FLOORS_FILE. A malformed table
// throws here, so the test fails instead of running with rules missing.
FloorTable ProjectTable()
{
    return FloorTable::Read(QUORL_FLOORS_FILE);
}

TEST(LayerScan, TheSourceTreeKeepsItsFloors)
{
    const FloorTable table = ProjectTable();
    const ScanResult result = Scan(QUORL_SOURCE_DIR, table);
    const std::string report = Report(result, table);
    std::cout << report;
    // Guards the expectations below: a wrong root would scan nothing, find nothing and let them
    // all pass.
    EXPECT_GT(result.filesScanned, 100) << "the scan found too few sources under " << QUORL_SOURCE_DIR;
    EXPECT_TRUE(result.upward.empty()) << report;
    EXPECT_TRUE(result.platformHeaders.empty()) << report;
    EXPECT_TRUE(result.CyclesBetweenFloors(table).empty()) << report;
    EXPECT_TRUE(result.CyclesWithinFloors(table).empty()) << report;
}

// Gives each test a small clean source tree in a temporary folder. GoogleTest builds a new fixture
// object for each test, so a file one test adds does not reach the next.
class ScratchTree : public ::testing::Test
{
protected:
    Engine::Testing::TempFolder temp{"quorl-layers"};
    // Has to stay below temp: members are initialised in the order of declaration, and this one
    // reads temp.
    std::filesystem::path root = temp.Path();

    // Writes the table bottom up, so engine ranks 0 and checks 3, then five sources that keep
    // every rule. No CMakeLists.txt is written, so each file's own folder is its module.
    void SetUp() override
    {
        Write("floors.txt",
              "floor engine\nfloor framework\nfloor game\nfloor checks\n"
              "folder engine engine\nfolder framework framework\nfolder game game\n"
              "folder tests checks\nplatform-header ^SDL[_a-z]*\\.h$\nplatform-header ^curl/\n");
        // SDL.h is allowed here because the platform rule does not reach the engine.
        Write("engine/core/Object.h", "#pragma once\n#include <string>\n#include <SDL.h>\n");
        Write("framework/log/Log.h", "#pragma once\n#include \"engine/core/Object.h\"\n");
        Write("framework/net/Client.h",
              "#pragma once\n#include \"engine/core/Object.h\"\n#include \"framework/log/Log.h\"\n");
        Write("game/Game.cpp", "#include \"framework/net/Client.h\"\n#include \"game/Other.h\"\n");
        // game/Game.h is not written anywhere, yet the cases below count includes of it, so an
        // include is judged by its spelling and not by a file on disk.
        Write("tests/game/GameTest.cpp", "#include \"game/Game.h\"\n#include \"Local.h\"\n");
    }
    void Write(const std::string& file, const std::string& text)
    {
        // An ofstream does not create folders, so the parent has to exist first.
        std::filesystem::create_directories((root / file).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // scan reads it.
        std::ofstream(root / file) << text;
    }

    ScanResult ScanIt() { return Scan(root, FloorTable::Read(root / "floors.txt")); }
};

TEST_F(ScratchTree, ACleanTreeHasNoFindings)
{
    const ScanResult result = ScanIt();
    // The five sources of SetUp; floors.txt has no source extension.
    EXPECT_EQ(result.filesScanned, 5);
    EXPECT_TRUE(result.upward.empty());
    EXPECT_TRUE(result.platformHeaders.empty());
    EXPECT_TRUE(result.cycles.empty());
}

// One file to add to the clean tree and the number of findings of each kind it must cause. The
// last count has a default, so only a case with a loop inside one floor names it.
struct BreakingCase
{
    const char* name;
    const char* file;
    const char* text;
    size_t upward;
    size_t platform;
    size_t cyclesBetweenFloors;
    size_t cyclesWithinFloors = 0;
};

class BrokenTree : public ScratchTree, public ::testing::WithParamInterface<BreakingCase>
{
};

TEST_P(BrokenTree, IsCaught)
{
    const BreakingCase& c = GetParam();
    // The tree is clean before this write, so whatever is found comes from this one file.
    Write(c.file, c.text);
    const FloorTable table = FloorTable::Read(root / "floors.txt");
    const ScanResult result = Scan(root, table);
    EXPECT_EQ(result.upward.size(), c.upward) << Report(result, table);
    EXPECT_EQ(result.platformHeaders.size(), c.platform) << Report(result, table);
    EXPECT_EQ(result.CyclesBetweenFloors(table).size(), c.cyclesBetweenFloors) << Report(result, table);
    EXPECT_EQ(result.CyclesWithinFloors(table).size(), c.cyclesWithinFloors) << Report(result, table);
    for (const Finding& f : result.upward)
        EXPECT_NE(f.why.find("floor"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTree,
    ::testing::Values(
        // An engine header reaching the game: one upward include, and with the
        // game's include of the framework a cycle across three floors.
        BreakingCase{"EngineIncludesGame", "engine/core/Hook.h", "#include \"game/Game.h\"\n", 1, 0, 1},
        BreakingCase{"FrameworkIncludesGame", "framework/net/Client.cpp",
                     "  #  include \"game/Game.h\" // spaced directive\n", 1, 0, 1},
        BreakingCase{"FrameworkIncludesCurl", "framework/net/Http.cpp", "#include <curl/curl.h>\n", 0, 1, 0},
        // The checks may include any floor, but no platform header either.
        BreakingCase{"TestIncludesSdl", "tests/game/InputTest.cpp", "#include <SDL.h>\n", 0, 1, 0},
        BreakingCase{"GameIncludesSdlQuoted", "game/Input.cpp", "#include \"SDL_events.h\"\n", 0, 1, 0},
        BreakingCase{"GameIncludesFrameworkIsFine", "game/More.cpp", "#include \"framework/net/Client.h\"\n",
                     0, 0, 0},
        // Two folders of one floor including each other: a loop inside the
        // framework, which no floor rule sees.
        BreakingCase{"FrameworkFoldersFormALoop", "framework/log/Sink.cpp",
                     "#include \"framework/net/Client.h\"\n", 0, 0, 0, 1},
        BreakingCase{"CommentedOutIncludeIsIgnored", "framework/net/Old.cpp", "// #include \"game/Game.h\"\n",
                     0, 0, 0}),
    [](const ::testing::TestParamInfo<BreakingCase>& info) { return std::string(info.param.name); });

TEST(FloorTableTest, AMalformedTableNamesTheFileAndLine)
{
    const Engine::Testing::TempFolder folder("quorl-layers");
    const auto file = folder.Write("bad-floors.txt", "floor engine\nfolder engine\n");
    try
    {
        FloorTable::Read(file);
        // Reached only when Read did not throw.
        FAIL() << "a folder line without its floor was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("bad-floors.txt:2"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace Quorl::Layers
