// qn bundle build|inspect|fetch as a user runs them: the real executable on
// the committed sample sources, fetched from the loopback server.
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tools/assetserver/AssetServer.h"

namespace
{

using ::testing::HasSubstr;
using ::testing::Not;

// What a command left behind. The status stays -1 when the command could not be started, and is
// otherwise the raw value of pclose, in which an exit code of 1 reads as 256 on Linux. So the
// tests compare it only with 0.
struct ToolRun
{
    int status = -1;
    std::string output;
};

// Runs a command line through the shell and collects what it prints until it ends. Error output is
// merged into the same pipe, so tests can look for error messages in the output too.
ToolRun Shell(const std::string& command)
{
    ToolRun run;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    // A line longer than the buffer arrives in pieces and is joined again here. Reading to the end
    // before closing also keeps the child from blocking on a full pipe.
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr)
        run.output += buffer.data();
    // Closed by hand because the deleter would drop the status; release() keeps the deleter from
    // closing the pipe a second time.
    run.status = pclose(pipe.release());
    return run;
}

const std::string QnPath = std::string(QUORL_BINARY_DIR) + "/tools/qn/qn";

// The arguments reach the shell as plain text, so a caller has to quote whatever the shell would
// otherwise interpret, as the option cases below do.
ToolRun Qn(const std::string& arguments)
{
    return Shell(QnPath + " " + arguments);
}

const std::string Sources = std::string(QUORL_TEST_DATA_DIR) + "/assetbundle/src";

TEST(BundleToolTest, BuildInspectAndFetchTheSampleBundles)
{
    Engine::Testing::TempFolder served, cache;
    // Lies inside the served folder, so the server gives out just what the build wrote, and the
    // address used for the fetch repeats these path parts.
    const auto out = served.Path() / "bundles" / "1.0";
    const ToolRun build = Qn("bundle build " + Sources + " " + out.string());
    ASSERT_EQ(build.status, 0) << build.output;
    EXPECT_THAT(build.output, Not(HasSubstr("%"))) << "no progress line when not on a terminal";
    EXPECT_TRUE(std::filesystem::exists(out / "Linux" / "CustomLinuxManifest"));
    EXPECT_TRUE(std::filesystem::exists(out / "Linux" / "ui" / "title"));

    const std::string manifest = (out / "Linux" / "CustomLinuxManifest").string();
    const ToolRun summary = Qn("bundle inspect " + manifest);
    ASSERT_EQ(summary.status, 0) << summary.output;
    EXPECT_THAT(summary.output, HasSubstr("3 bundles"));
    // ui/title needs two bundles and one bundle needs nothing, so the third link belongs to the
    // remaining bundle: 2 + 1 + 0 = 3. The load order below starts with shared/fonts, which makes
    // it the one without needs.
    EXPECT_THAT(summary.output, HasSubstr("3 direct links; 1 bundles need nothing"));
    EXPECT_THAT(summary.output, HasSubstr("most direct:         ui/title (2)"));
    EXPECT_THAT(summary.output, HasSubstr("cycles:              none"));
    EXPECT_THAT(summary.output, Not(HasSubstr("file-name hash:")));
    const ToolRun entries = Qn("bundle inspect --entries " + manifest);
    EXPECT_THAT(entries.output, HasSubstr("dependencies:   shared/colors, shared/fonts"));
    EXPECT_THAT(entries.output, HasSubstr("file-name hash:"));
    // The name is given in mixed case on purpose; it still has to find ui/title.
    const ToolRun one = Qn("bundle inspect --bundle UI/Title " + manifest);
    EXPECT_THAT(one.output, HasSubstr("load order:     shared/fonts, shared/colors, ui/title"));

    Tools::AssetServer server(served.Path());
    server.Start();
    const std::string url = server.BaseUrl() + "/bundles/1.0/Linux";
    const ToolRun fetch = Qn("bundle fetch " + url + " ui/title --cache " + cache.Path().string());
    ASSERT_EQ(fetch.status, 0) << fetch.output;
    EXPECT_THAT(fetch.output, HasSubstr("needs: shared/fonts, shared/colors"));
    // One request each, even though shared/fonts is needed both by ui/title and by shared/colors.
    EXPECT_EQ(server.RequestCount("/bundles/1.0/Linux/ui/title"), 1u);
    EXPECT_EQ(server.RequestCount("/bundles/1.0/Linux/shared/fonts"), 1u);

    const ToolRun missing = Qn("bundle fetch " + url + " ui/nothing --cache " + cache.Path().string());
    EXPECT_NE(missing.status, 0);
    EXPECT_THAT(missing.output, HasSubstr("no bundle named \"ui/nothing\""));
}

TEST(BundleToolTest, BadSourcesAndManifestsAreRefusedWithTheReason)
{
    // The output folder sits in a folder of the test's own, so an escape shows
    // there and nothing else can put files beside it.
    Engine::Testing::TempFolder src, work;
    const std::filesystem::path out = work.Path() / "out";
    std::filesystem::create_directories(out);
    src.Write("a/a.txt", "a");
    // Each bundle names the other, which closes the smallest cycle between two folders.
    src.Write("a/bundle.deps", "b\n");
    src.Write("b/b.txt", "b");
    src.Write("b/bundle.deps", "a\n");
    const ToolRun cycle = Qn("bundle build " + src.Path().string() + " " + out.string());
    EXPECT_NE(cycle.status, 0);
    EXPECT_THAT(cycle.output, HasSubstr("cycle: a -> b -> a"));

    // Replaces the link back to a, so the cycle is gone and the unknown name is what is left to
    // refuse.
    src.Write("b/bundle.deps", "nowhere\n");
    const ToolRun unknown = Qn("bundle build " + src.Path().string() + " " + out.string());
    EXPECT_THAT(unknown.output, HasSubstr("depends on \"nowhere\""));

    // Options that become part of an output path stay one file-name part.
    src.Write("b/bundle.deps", "");
    // Emptying b's list leaves a -> b as the only link, so neither the cycle nor the unknown name
    // can fail these builds and the refusal has to come from the option. The single quotes are for
    // the shell: they pass the empty value and the backslash through unchanged.
    const std::vector<std::pair<std::string, std::string>> escapes = {
        {"--extension '/../../../x'", "--extension"},
        {"--platform '../escape'", "--platform"},
        {"--platform ''", "--platform"},
        {"--manifest-extension 'a/b'", "--manifest-extension"},
        {"--platform 'a\\b'", "--platform"},
    };
    for (const auto& [option, name] : escapes)
    {
        const ToolRun escape = Qn("bundle build " + src.Path().string() + " " + out.string() + " " + option);
        EXPECT_NE(escape.status, 0) << option;
        EXPECT_THAT(escape.output, HasSubstr("(" + name + ")")) << option;
        EXPECT_THAT(escape.output, HasSubstr("it becomes part of a file name")) << option;
    }
    // Where the first two values would lead if they were used as they are: out/Linux/a/../../../x
    // is x beside out, and out/../escape is escape beside out.
    EXPECT_FALSE(std::filesystem::exists(out.parent_path() / "x"));
    EXPECT_FALSE(std::filesystem::exists(out.parent_path() / "escape"));

    const auto junk = src.Write("junk", "not a manifest");
    const ToolRun inspect = Qn("bundle inspect " + junk.string());
    EXPECT_NE(inspect.status, 0);
    EXPECT_THAT(inspect.output, HasSubstr("not a bundle manifest"));
}

TEST(BundleToolTest, FetchOfABundleWithCyclicDependenciesEndsNamingTheCycle)
{
    Engine::Testing::TempFolder served, cache;
    QN::AssetBundle::CustomAssetBundleManifest manifest;
    // Two separate groups: e -> root -> a -> b -> c -> a, where e and root only lead into the
    // cycle, and x and y, which need each other. The manifest is made through the library because
    // the build command refuses cyclic sources.
    const std::vector<std::pair<std::string, std::vector<std::string>>> entries = {
        {"e", {"root"}}, {"root", {"a"}}, {"a", {"b"}}, {"b", {"c"}},
        {"c", {"a"}},    {"x", {"y"}},    {"y", {"x"}}};
    // Only the manifest is saved; no bundle files are written, so the cycle has to be found from
    // the manifest alone.
    for (const auto& [name, dependencies] : entries)
        manifest.Add(name, dependencies, QN::AssetBundle::BundleHash::Compute(std::string_view(name)), 1,
                     false);
    std::filesystem::create_directories(served.Path() / "bundles" / "1.0" / "Linux");
    manifest.Save((served.Path() / "bundles" / "1.0" / "Linux" / "CustomLinuxManifest").string());
    Tools::AssetServer server(served.Path());
    server.Start();
    const std::string url = server.BaseUrl() + "/bundles/1.0/Linux";
    // The expected text for e starts at a, the first bundle on the cycle, and leaves out e and
    // root.
    const std::vector<std::pair<std::string, std::string>> cases = {{"e", "a -> b -> c -> a"},
                                                                    {"x", "x -> y -> x"}};
    for (const auto& [bundle, cycle] : cases)
    {
        const ToolRun fetch = Qn("bundle fetch " + url + " " + bundle + " --cache " + cache.Path().string());
        EXPECT_NE(fetch.status, 0) << bundle;
        EXPECT_THAT(fetch.output, HasSubstr("form a cycle: " + cycle)) << fetch.output;
    }
    // The cycle is reported before a, which is part of it, is ever requested.
    EXPECT_EQ(server.RequestCount("/bundles/1.0/Linux/a"), 0u);
}

// Follows names with letters outside ASCII from folder to manifest, server and command line, then
// checks that a folder name in another encoding is refused.
TEST(BundleToolTest, NamesAreLowerCasedByUnicodeAndMustBeUtf8)
{
    Engine::Testing::TempFolder src, served, cache;
    src.Write("Ünï/Ça/ca.txt", "ça");
    src.Write("Ünï/Top/top.txt", "top");
    // Written in capitals, while the folder is Ünï/Ça. The two meet only if Ü, Ï and Ç are lowered
    // as well; lowering A to Z alone would leave the dependency unknown.
    src.Write("Ünï/Top/bundle.deps", "ÜNÏ/ÇA\n");
    const auto out = served.Path() / "bundles" / "1.0";
    const ToolRun build = Qn("bundle build " + src.Path().string() + " " + out.string());
    ASSERT_EQ(build.status, 0) << build.output;
    EXPECT_THAT(build.output, HasSubstr("ünï/top"));
    EXPECT_THAT(build.output, HasSubstr("needs ünï/ça"));
    EXPECT_TRUE(std::filesystem::exists(out / "Linux" / "ünï" / "ça"));

    Tools::AssetServer server(served.Path());
    server.Start();
    const ToolRun fetch = Qn("bundle fetch " + server.BaseUrl() + "/bundles/1.0/Linux ÜNÏ/TOP --cache " +
                             cache.Path().string());
    ASSERT_EQ(fetch.status, 0) << fetch.output;
    EXPECT_THAT(fetch.output, HasSubstr("needs: ünï/ça"));

    Engine::Testing::TempFolder bad;
    // The byte E9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence, which the end of
    // the name cuts short. The slash also ends the hex escape, which would otherwise take in
    // further hex digits.
    bad.Write("caf\xe9/a.txt", "Latin-1 folder name");
    const ToolRun refused = Qn("bundle build " + bad.Path().string() + " " + out.string());
    EXPECT_NE(refused.status, 0);
    // The message shows the bad byte as the four characters \xe9 instead of printing it raw.
    EXPECT_THAT(refused.output, HasSubstr("\"caf\\xe9\" ("));
    EXPECT_THAT(refused.output, HasSubstr("is not valid UTF-8; rename it"));
}

TEST(BundleToolTest, AStalledManifestEndsTheFetchAtTheStallLimitOrTheOverallLimit)
{
    Engine::Testing::TempFolder served, cache;
    const ToolRun build = Qn("bundle build " + Sources + " " + (served.Path() / "bundles" / "1.0").string());
    ASSERT_EQ(build.status, 0) << build.output;
    Tools::AssetServer server(served.Path());
    server.Start();
    // Only the manifest stalls, and it is the first thing a fetch needs, so neither run below gets
    // as far as a bundle.
    server.Stall("/bundles/1.0/Linux/CustomLinuxManifest");
    const std::string fetch =
        "bundle fetch " + server.BaseUrl() + "/bundles/1.0/Linux ui/title --cache " + cache.Path().string();

    // No overall limit is given, so the short stall limit is what ends this run.
    const ToolRun stalled = Qn(fetch + " --timeout 0.3");
    EXPECT_NE(stalled.status, 0);
    EXPECT_THAT(stalled.output, HasSubstr("the manifest could not be loaded (Timeout)"));

    // The stall limit is raised to 30 seconds so that the overall limit of 0.4 seconds is reached
    // first and has to be the reason given.
    const ToolRun limited = Qn(fetch + " --timeout 30 --limit 0.4");
    EXPECT_NE(limited.status, 0);
    EXPECT_THAT(limited.output, HasSubstr("gave up after 0.4 seconds (--limit)"));
}

// A hostile server behind one bundle: the fetch ends in bounded time and
// says what happened with the address, and which bundle it was.
TEST(BundleToolTest, HostileBundleServersAreReportedAsWhatTheyAre)
{
    Engine::Testing::TempFolder served;
    const ToolRun build = Qn("bundle build " + Sources + " " + (served.Path() / "bundles" / "1.0").string());
    ASSERT_EQ(build.status, 0) << build.output;
    Tools::AssetServer server(served.Path());
    server.Start();
    // A dependency of ui/title, not the bundle asked for, so the report has to name the bundle
    // that failed and not just repeat the command.
    const std::string bundle = "/bundles/1.0/Linux/shared/fonts";
    struct Case
    {
        // Sets the server's behaviour for the bundle. It runs inside the loop just before its
        // fetch, since setting up every case at once would pile them onto the same path.
        std::function<void()> arrange;
        std::string options;
        std::string expected;
    };
    // In the drip case bytes keep arriving every 200 ms, so the 30 second stall limit does not
    // apply and the minimum rate has to end the fetch. The last case answers with 20 * 1024 * 1024
    // = 20971520 bytes that are no archive.
    const Case cases[] = {
        {[&] { server.Drop(bundle, 10); }, "", "Connection closed by the server after 10 of "},
        {[&] { server.Drip(bundle, std::chrono::milliseconds(200)); }, " --min-rate 1000000",
         "Too slow: under 1000000 bytes/s for 10 s"},
        {[&] { server.Fail(bundle, 404); }, "", "HTTP 404 from " + server.BaseUrl() + bundle},
        {[&]
         {
             server.SetBehaviour(bundle, {.What = Tools::AssetServer::Behaviour::Kind::Status,
                                          .StatusCode = 302,
                                          .ExtraHeaders = {{"Location", "file:///etc/passwd"}}});
         },
         "", "file"},
        {[&] { server.Huge(bundle, 20u * 1024 * 1024); }, "", "not a readable bundle archive"},
    };
    for (const auto& c : cases)
    {
        // A new cache for each case, so nothing stored by an earlier fetch can stand in for the
        // server's answer.
        Engine::Testing::TempFolder cache;
        c.arrange();
        const ToolRun fetch = Qn("bundle fetch " + server.BaseUrl() + "/bundles/1.0/Linux ui/title --cache " +
                                 cache.Path().string() + " --timeout 30" + c.options);
        // Back to normal before the checks, which do not stop the loop when they fail, so the next
        // case starts from a plain server.
        server.ClearBehaviour(bundle);
        EXPECT_NE(fetch.status, 0) << c.expected;
        EXPECT_THAT(fetch.output, HasSubstr(c.expected)) << fetch.output;
        EXPECT_THAT(fetch.output, HasSubstr(": shared/fonts")) << fetch.output;
        EXPECT_THAT(fetch.output, HasSubstr(server.BaseUrl() + bundle)) << fetch.output;
    }
}

// Progress shows only on a terminal (here a pseudo-terminal made by script(1)) and not with --quiet.
TEST(BundleToolTest, ProgressShowsOnATerminalUnlessQuiet)
{
    Engine::Testing::TempFolder served, cache;
    const auto out = served.Path() / "bundles" / "1.0";
    // With script, -e passes on the exit status of the command, -c names the command, and
    // /dev/null takes the recording while the output still reaches the pipe. The command stands in
    // single quotes, so the arguments must not contain any.
    const auto onTerminal = [](const std::string& arguments)
    { return Shell("script -qec '" + QnPath + " " + arguments + "' /dev/null"); };
    const ToolRun build = onTerminal("bundle build " + Sources + " " + out.string());
    ASSERT_EQ(build.status, 0) << build.output;
    EXPECT_THAT(build.output, HasSubstr("building ["));
    EXPECT_THAT(build.output, HasSubstr("100% 3/3 bundles"));
    EXPECT_THAT(build.output, HasSubstr("\r"));
    EXPECT_THAT(onTerminal("bundle build --quiet " + Sources + " " + out.string()).output,
                Not(HasSubstr("%")));

    Tools::AssetServer server(served.Path());
    server.Start();
    const std::string fetch = "bundle fetch " + server.BaseUrl() + "/bundles/1.0/Linux ui/title --cache ";
    // The quiet fetch gets a cache of its own; with the one already filled it could be silent
    // simply because there was nothing left to download.
    Engine::Testing::TempFolder quietCache;
    const ToolRun fetched = onTerminal(fetch + cache.Path().string());
    ASSERT_EQ(fetched.status, 0) << fetched.output;
    EXPECT_THAT(fetched.output, HasSubstr("fetching ui/title ["));
    EXPECT_THAT(fetched.output, HasSubstr("3/3 bundles"));
    EXPECT_THAT(fetched.output, HasSubstr(" of "));
    const ToolRun quiet = onTerminal(fetch + quietCache.Path().string() + " --quiet");
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_THAT(quiet.output, Not(HasSubstr("%")));
}

} // namespace
