// qn bundle build|inspect|fetch as a user runs them: the real executable on
// the committed sample sources, fetched from the loopback server.
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/assetbundle/CustomAssetBundleManifest.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tools/assetserver/AssetServer.h"

namespace
{

using ::testing::HasSubstr;

struct ToolRun
{
    // Raw value from pclose, so a wait status and not an exit code: 0 still means a normal exit
    // with code 0, but exit code 1 reads as 256 on Linux. It stays -1 when popen fails, so a run
    // that never started can't count as a success.
    int status = -1;
    std::string output;
};

// The arguments go through the shell unescaped, so a caller has to quote whatever the shell would
// change, and paths must not contain spaces.
ToolRun Qn(const std::string& arguments)
{
    const std::string qn = std::string(QUORL_BINARY_DIR) + "/tools/qn/qn";
    ToolRun run;
    // 2>&1 puts error messages into the same output, and the deleter closes the pipe if the string
    // append throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((qn + " " + arguments + " 2>&1").c_str(), "r"), pclose);
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    // Lines longer than 4095 characters arrive in pieces and join up again in the string. Reading
    // to the end comes before pclose because a pipe closed early could end the tool with SIGPIPE
    // and change its status.
    while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr)
        run.output += buffer.data();
    // release() gives up ownership first; otherwise the deleter would close the same stream a
    // second time.
    run.status = pclose(pipe.release());
    return run;
}

const std::string Sources = std::string(QUORL_TEST_DATA_DIR) + "/assetbundle/src";

TEST(BundleToolTest, BuildInspectAndFetchTheSampleBundles)
{
    NetTest::TempFolder served, cache;
    // The build writes inside the folder the server shares later, so bundles/1.0 is the same tree
    // on disk and in the address.
    const auto out = served.Path() / "bundles" / "1.0";
    const ToolRun build = Qn("bundle build " + Sources + " " + out.string());
    ASSERT_EQ(build.status, 0) << build.output;
    EXPECT_THAT(build.output, HasSubstr("100%"));
    EXPECT_TRUE(std::filesystem::exists(out / "Linux" / "CustomLinuxManifest"));
    EXPECT_TRUE(std::filesystem::exists(out / "Linux" / "ui" / "title"));

    const ToolRun inspect = Qn("bundle inspect " + (out / "Linux" / "CustomLinuxManifest").string());
    ASSERT_EQ(inspect.status, 0) << inspect.output;
    EXPECT_THAT(inspect.output, HasSubstr("3 bundles"));
    EXPECT_THAT(inspect.output, HasSubstr("dependencies:   shared/colors, shared/fonts"));
    EXPECT_THAT(inspect.output, HasSubstr("file-name hash:"));

    Tools::AssetServer server(served.Path());
    server.Start();
    const std::string url = server.BaseUrl() + "/bundles/1.0/Linux";
    const ToolRun fetch = Qn("bundle fetch " + url + " ui/title --cache " + cache.Path().string());
    ASSERT_EQ(fetch.status, 0) << fetch.output;
    EXPECT_THAT(fetch.output, HasSubstr("needs: shared/fonts, shared/colors"));
    // Only ui/title was asked for, so the single request for shared/fonts shows that a dependency
    // was fetched along with it.
    EXPECT_EQ(server.RequestCount("/bundles/1.0/Linux/ui/title"), 1u);
    EXPECT_EQ(server.RequestCount("/bundles/1.0/Linux/shared/fonts"), 1u);

    const ToolRun missing = Qn("bundle fetch " + url + " ui/nothing --cache " + cache.Path().string());
    EXPECT_NE(missing.status, 0);
    EXPECT_THAT(missing.output, HasSubstr("no bundle named \"ui/nothing\""));
}

TEST(BundleToolTest, BadSourcesAndManifestsAreRefusedWithTheReason)
{
    NetTest::TempFolder src, out;
    src.Write("a/a.txt", "a");
    // a needs b and b needs a. The report has to close the loop by repeating the name it started
    // with.
    src.Write("a/bundle.deps", "b\n");
    src.Write("b/b.txt", "b");
    src.Write("b/bundle.deps", "a\n");
    const ToolRun cycle = Qn("bundle build " + src.Path().string() + " " + out.Path().string());
    EXPECT_NE(cycle.status, 0);
    EXPECT_THAT(cycle.output, HasSubstr("cycle: a -> b -> a"));

    // b no longer points back at a, so the unknown name is the one fault left to report.
    src.Write("b/bundle.deps", "nowhere\n");
    const ToolRun unknown = Qn("bundle build " + src.Path().string() + " " + out.Path().string());
    EXPECT_THAT(unknown.output, HasSubstr("depends on \"nowhere\""));

    // Options that become part of an output path stay one file-name part.
    src.Write("b/bundle.deps", "");
    // Each pair holds the option as the shell sees it and the name the message must give. The
    // single quotes carry the empty value and the backslash through the shell unchanged.
    const std::vector<std::pair<std::string, std::string>> escapes = {
        {"--extension '/../../../x'", "--extension"},
        {"--platform '../escape'", "--platform"},
        {"--platform ''", "--platform"},
        {"--manifest-extension 'a/b'", "--manifest-extension"},
        {"--platform 'a\\b'", "--platform"},
    };
    for (const auto& [option, name] : escapes)
    {
        const ToolRun escape =
            Qn("bundle build " + src.Path().string() + " " + out.Path().string() + " " + option);
        EXPECT_NE(escape.status, 0) << option;
        EXPECT_THAT(escape.output, HasSubstr("(" + name + ")")) << option;
        EXPECT_THAT(escape.output, HasSubstr("it becomes part of a file name")) << option;
    }
    // Joined unchecked, out/Linux/a/../../../x climbs to the parent of out, and out/../escape
    // names a folder beside it.
    EXPECT_FALSE(std::filesystem::exists(out.Path().parent_path() / "x"));
    EXPECT_FALSE(std::filesystem::exists(out.Path().parent_path() / "escape"));

    const auto junk = src.Write("junk", "not a manifest");
    const ToolRun inspect = Qn("bundle inspect " + junk.string());
    EXPECT_NE(inspect.status, 0);
    EXPECT_THAT(inspect.output, HasSubstr("not a bundle manifest"));
}

TEST(BundleToolTest, FetchOfABundleWithCyclicDependenciesEndsNamingTheCycle)
{
    NetTest::TempFolder served, cache;
    QN::AssetBundle::CustomAssetBundleManifest manifest;
    // e only leads into a loop: e -> root -> a -> b -> c -> a, and the reported cycle must start
    // at a, without e and root. x sits on its own loop.
    const std::vector<std::pair<std::string, std::vector<std::string>>> entries = {
        {"e", {"root"}}, {"root", {"a"}}, {"a", {"b"}}, {"b", {"c"}},
        {"c", {"a"}},    {"x", {"y"}},    {"y", {"x"}}};
    // The manifest is filled by hand because the build refuses cyclic sources. There are no bundle
    // contents either, so the hash is taken from the name.
    for (const auto& [name, dependencies] : entries)
        manifest.Add(name, dependencies, QN::AssetBundle::BundleHash::Compute(std::string_view(name)), 1,
                     false);
    std::filesystem::create_directories(served.Path() / "bundles" / "1.0" / "Linux");
    manifest.Save((served.Path() / "bundles" / "1.0" / "Linux" / "CustomLinuxManifest").string());
    Tools::AssetServer server(served.Path());
    server.Start();
    const std::string url = server.BaseUrl() + "/bundles/1.0/Linux";
    const std::vector<std::pair<std::string, std::string>> cases = {{"e", "a -> b -> c -> a"},
                                                                    {"x", "x -> y -> x"}};
    for (const auto& [bundle, cycle] : cases)
    {
        const ToolRun fetch = Qn("bundle fetch " + url + " " + bundle + " --cache " + cache.Path().string());
        EXPECT_NE(fetch.status, 0) << bundle;
        EXPECT_THAT(fetch.output, HasSubstr("form a cycle: " + cycle)) << fetch.output;
    }
    // a belongs to the first cycle but was never requested, so the refusal came before its
    // download.
    EXPECT_EQ(server.RequestCount("/bundles/1.0/Linux/a"), 0u);
}

TEST(BundleToolTest, NamesAreLowerCasedByUnicodeAndMustBeUtf8)
{
    NetTest::TempFolder src, served, cache;
    src.Write("Ünï/Ça/ca.txt", "ça");
    src.Write("Ünï/Top/top.txt", "top");
    // Capitals here, mixed case on disk: both must become ünï/ça. Lowering ASCII letters alone
    // would give ÜnÏ/Ça against Ünï/Ça, and the dependency would not be found.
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

    NetTest::TempFolder bad;
    // In UTF-8 the byte e9 opens a three-byte sequence, and the slash after it can't continue one,
    // so the folder name is invalid.
    bad.Write("caf\xe9/a.txt", "Latin-1 folder name");
    const ToolRun refused = Qn("bundle build " + bad.Path().string() + " " + out.string());
    EXPECT_NE(refused.status, 0);
    // The doubled backslash expects the bad byte printed as the four characters \xe9, not as the
    // raw byte.
    EXPECT_THAT(refused.output, HasSubstr("\"caf\\xe9\" ("));
    EXPECT_THAT(refused.output, HasSubstr("is not valid UTF-8; rename it"));
}

} // namespace
