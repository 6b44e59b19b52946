// The content search: working directory first, then the installed copy
// beside the executable, then a source tree above it; and the message that
// lists every place looked at when none exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/app/ContentLocator.h"
#include "tests/engine/core/TempFolder.h"

using namespace Engine::App;
namespace fs = std::filesystem;

namespace
{

// Lays out a small file tree for each test: `work` is the working directory and `prefix/bin` holds
// the executable. A `content` folder directly under the root is then the source tree case, found
// by going up from `prefix/bin` through `prefix`.
class ContentLocatorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Outside the source tree, whose own content/ the upward search would find.
        root = temp.Path();
        fs::create_directories(root / "work");
        fs::create_directories(root / "prefix" / "bin");
        // The installed places are relative to the executable's folder: `prefix/bin` with
        // `../share/quorl/content` gives `prefix/share/quorl/content`. Their order here is their
        // order in the search.
        search = {.WorkingDir = root / "work",
                  .ExecutableDir = root / "prefix" / "bin",
                  .InstalledRelative = {fs::path("..") / "share" / "quorl" / "content",
                                        fs::path("..") / "share" / "games" / "quorl" / "content"}};
    }

    // Creates the folder with its parents, since the cases name deep paths under a root that
    // starts almost empty.
    fs::path Make(const fs::path& relative)
    {
        fs::create_directories(root / relative);
        return (root / relative).lexically_normal();
    }

    Engine::Testing::TempFolder temp{"quorl-content-locator"};
    fs::path root; // temp's
    ContentSearch search;
};

TEST_F(ContentLocatorTest, TheFirstExistingFolderInSearchOrderWins)
{
    struct Case
    {
        const char* Name;
        // Folders to create, relative to the root. Their order means nothing: one case lists the
        // games folder first and still expects the plain install's folder.
        std::vector<fs::path> Present;
        fs::path Expected;
    };
    const fs::path installed = fs::path("prefix") / "share" / "quorl" / "content";
    const fs::path games = fs::path("prefix") / "share" / "games" / "quorl" / "content";
    const Case cases[] = {
        {"installed beside the executable", {installed}, installed},
        {"in Debian's place for a game's data", {games}, games},
        {"the plain install's place before Debian's", {games, installed}, installed},
        {"Debian's place before a tree above the executable", {games, "content"}, games},
        {"the working directory before the installed copy", {"work/content", installed}, "work/content"},
        {"the installed copy before a tree above the executable", {installed, "content"}, installed},
        {"a source tree above the executable", {"content"}, "content"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // Clears every place a case may fill. Otherwise the folder from the first case would still
        // be there in the second and win over the games folder.
        fs::remove_all(root / "work" / "content");
        fs::remove_all(root / "prefix" / "share");
        fs::remove_all(root / "content");
        for (const fs::path& p : c.Present)
            Make(p);
        auto found = FindContent(search);
        ASSERT_TRUE(found);
        // Paths compare by their text, so the result must come back without the `..` parts of the
        // installed places.
        EXPECT_EQ(*found, (root / c.Expected).lexically_normal());
    }
}

TEST_F(ContentLocatorTest, NothingFoundNamesEveryPlaceAndTheWayOut)
{
    // A file named content is not a content folder.
    std::ofstream(root / "work" / "content") << "not a folder";
    EXPECT_FALSE(FindContent(search));

    std::string message = ContentNotFoundMessage(search);
    for (const fs::path& candidate : ContentCandidates(search))
        EXPECT_NE(message.find(candidate.string()), std::string::npos) << candidate;
    // Spelled out by hand because the loop above takes its list from the code under test and would
    // pass on an empty one.
    EXPECT_NE(message.find((root / "prefix" / "share" / "quorl" / "content").string()), std::string::npos);
    EXPECT_NE(message.find("--content"), std::string::npos);
    EXPECT_NE(message.find("cmake --install"), std::string::npos);
}

TEST_F(ContentLocatorTest, UnknownExecutableSearchesOnlyTheWorkingDirectory)
{
    // An empty path means the executable's place is unknown. The installed places and the upward
    // search both start from it, so only the working directory remains.
    search.ExecutableDir.clear();
    EXPECT_EQ(ContentCandidates(search),
              std::vector<fs::path>{(root / "work" / "content").lexically_normal()});
}

} // namespace
