/*
 * Checks how bundle addresses are put together, from joining two strings up to the full base
 * address for a platform, and how the log and the exception present an outcome. The base address
 * is built from the shared configuration on first use and then kept, so a changed setting shows
 * only after AssetBundleUtil::Reset. Configuration, version override, log and content directory
 * are all state of the whole process, which is why the tests clear or restore what they set.
 */
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/assets/Resources.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/AssetBundleException.h"
#include "qn/assetbundle/AssetBundleLog.h"
#include "qn/assetbundle/AssetBundleUtil.h"
#include "qn/assetbundle/StringExtensions.h"
#include "tests/qn/assetbundle/ContentFolder.h"

namespace
{

namespace AB = QN::AssetBundle;
using namespace AB::StringExtensions;
using ::testing::HasSubstr;

// Covers the four ways a slash can be present or missing at the joint. If either side is empty the
// result is empty, not the other side.
TEST(StringExtensionsTest, CombineKeepsExactlyOneDelimiter)
{
    const struct
    {
        const char *url, *path, *expected;
    } cases[] = {
        {"http://h/", "/a", "http://h/a"},
        {"http://h", "a", "http://h/a"},
        {"http://h/", "a", "http://h/a"},
        {"http://h", "/a", "http://h/a"},
        {"", "a", ""},
        {"http://h", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlCombine(c.url, c.path), c.expected) << c.url << " + " << c.path;
    // Paths are joined with a backslash even though these tests expect a Linux platform folder.
    EXPECT_EQ(PathCombine("C:\\data", "file"), "C:\\data\\file");
    EXPECT_EQ(PathCombine("C:\\data\\", "\\file"), "C:\\data\\file");
}

TEST(StringExtensionsTest, QueryStringsAndParameters)
{
    EXPECT_EQ(AddQueryString("http://h/a", "t", std::string("1")), "http://h/a?t=1");
    // The address already has a question mark, so the new pair is joined with an ampersand.
    EXPECT_EQ(AddQueryString("http://h/a?x=2", "t", std::string("1")), "http://h/a?x=2&t=1");
    EXPECT_THROW(AddQueryString("u", "", std::string("1")), std::invalid_argument);
    EXPECT_THROW(AddQueryString("u", "k", std::nullopt), std::invalid_argument);
    // A parameter without a value is left out here, whereas AddQueryString above throws for one.
    EXPECT_EQ(AddQueryParameter("http://h/a", {{"a", "1"}, {"skip", std::nullopt}, {"b", "2"}}),
              "http://h/a?a=1&b=2");
    EXPECT_EQ(AddQueryParameter("http://h/a", {}), "http://h/a");
}

// Installs a configuration with known fields before each test and takes it away afterwards, with a
// reset on both sides so that an address kept from one test does not show up in the next.
class BaseAddressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        config = std::make_shared<AB::AssetBundleConfig>();
        config->assetBundleFolderName = "bundles";
        config->defaultServerAddress = "http://cdn.example/";
        config->defaultAssetVersion = "1.0";
        AB::AssetBundleConfig::SetInstance(config);
        AB::AssetBundleUtil::Reset();
    }
    void TearDown() override
    {
        AB::AssetBundleConfig::SetInstance(nullptr);
        // An empty version removes the override, so AssetVersion falls back to the configured
        // default.
        AB::AssetBundleConfig::SetAssetVersion("");
        AB::AssetBundleUtil::Reset();
    }
    std::shared_ptr<AB::AssetBundleConfig> config;
};

TEST_F(BaseAddressTest, NetworkAddressJoinsServerAndFolderDirectlyAndIsComputedOnce)
{
    EXPECT_EQ(AB::AssetBundleUtil::PlatformFolderForAssetBundles(), "Linux"); // this desktop build
    EXPECT_EQ(AB::AssetBundleUtil::PlatformBaseUrl(), "http://cdn.example/bundles/1.0/Linux");
    AB::AssetBundleConfig::SetAssetVersion("2.0");
    EXPECT_EQ(AB::AssetBundleConfig::AssetVersion(), "2.0");
    // Still 1.0, although the version now reads 2.0: the address was kept from the first call.
    EXPECT_EQ(AB::AssetBundleUtil::PlatformBaseUrl(), "http://cdn.example/bundles/1.0/Linux");
    AB::AssetBundleConfig::SetAssetVersion("");
    EXPECT_EQ(AB::AssetBundleConfig::AssetVersion(), "1.0");

    AB::AssetBundleUtil::Reset();
    config->defaultServerAddress = "http://cdn.example"; // without the trailing slash the host runs on
    EXPECT_EQ(AB::AssetBundleUtil::PlatformBaseUrl(), "http://cdn.examplebundles/1.0/Linux");
    // Without this reset the address computed just above would be returned again and the new
    // server would not show.
    AB::AssetBundleUtil::Reset();
    AB::AssetBundleUtil::SetResourceServerAddress("http://other/");
    EXPECT_EQ(AB::AssetBundleUtil::PlatformBaseUrl(), "http://other/bundles/1.0/Linux");
}

TEST_F(BaseAddressTest, StreamingAssetsAndResourcesAddresses)
{
    config->loadType = AB::LoadType::StreamingAssets;
    EXPECT_EQ(AB::AssetBundleUtil::PlatformBaseUrl(),
              Engine::Application::StreamingAssetsPath() + "/bundles/1.0/Linux");
    AB::AssetBundleUtil::Reset();
    config->loadType = AB::LoadType::ResourcesLoad;
    // The address is optional and is dereferenced here because a configuration is installed; the
    // last test of this fixture shows the case without a value.
    EXPECT_THAT(*AB::AssetBundleUtil::PlatformBaseUrl(), ::testing::StartsWith("file://"));
    EXPECT_THAT(*AB::AssetBundleUtil::PlatformBaseUrl(), ::testing::EndsWith("/1.0/Linux"));
}

// An unknown platform name gives no folder at all rather than a default one.
TEST_F(BaseAddressTest, PlatformFolderTableAndMissingConfiguration)
{
    EXPECT_EQ(AB::AssetBundleUtil::GetPlatformFolderForAssetBundles("Android"), "Android");
    EXPECT_EQ(AB::AssetBundleUtil::GetPlatformFolderForAssetBundles("iOS"), "iOS");
    EXPECT_EQ(AB::AssetBundleUtil::GetPlatformFolderForAssetBundles("PlayStation"), std::nullopt);
    AB::AssetBundleConfig::SetInstance(std::make_shared<AB::AssetBundleConfig>());
    AB::AssetBundleUtil::Reset();
    EXPECT_EQ(AB::AssetBundleUtil::PlatformBaseUrl(), "//Linux"); // empty fields give empty segments
    AB::AssetBundleConfig::SetInstance(nullptr);
    AB::AssetBundleUtil::Reset();
    // With the instance gone, the content directory is pointed at a folder that does not exist, so
    // no configuration can come from there either and the address has no value.
    Engine::Resources::SetContentDirectory("/nonexistent-content");
    EXPECT_EQ(AB::AssetBundleUtil::PlatformBaseUrl(), std::nullopt);
    // Put back because the directory is process-wide and later tests may need the real content.
    Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
}

TEST(AssetBundleLogTest, TextsOfSucceededAndError)
{
    AssetBundleTest::EnableDebugLog();
    // The log is shared, so entries from earlier tests would otherwise end up in the text compared
    // below.
    AB::AssetBundleLog::Clear();
    EXPECT_EQ(AB::AssetBundleLog::Output(), "");
    const std::string asset = "icon";
    // The asset is passed by pointer and may be null, which leaves out the " - icon" part. The
    // last argument chooses between the cached and the plain wording.
    AB::AssetBundleLog::Succeeded("ui", &asset, true);
    AB::AssetBundleLog::Succeeded("ui", nullptr, true);
    AB::AssetBundleLog::Succeeded("ui", &asset, false);
    AB::AssetBundleLog::Succeeded("ui", nullptr, false);
    AB::AssetBundleLog::Error("", "ui", nullptr);
    AB::AssetBundleLog::Error("Null", "ui", &asset);
    // The match is exact, including "Cached" with an asset and "cached" without one. An empty
    // error name still leaves its colon, which gives ": ui".
    EXPECT_EQ(AB::AssetBundleLog::Debug().LogString(),
              "Load Cached: ui - icon\nLoad cached: ui\nLoad Succeeded: ui - icon\n"
              "Load Succeeded: ui\n<color=red>: ui</color>\n"
              "<color=red>Null: ui - icon</color>");
    EXPECT_EQ(AB::AssetBundleLog::Debug().LogName(), "QN.AssetBundle.AssetBundleLog");
    EXPECT_THAT(AB::AssetBundleLog::Output(), HasSubstr("LogName: QN.AssetBundle.AssetBundleLog"));
    AB::AssetBundleLog::Clear();
    EXPECT_EQ(AB::AssetBundleLog::Output(), "");
}

TEST(AssetBundleExceptionTest, MessageIsEmptyAndTheKindTellsTheErrorApart)
{
    for (auto type :
         {AB::ErrorType::NotFound, AB::ErrorType::Null, AB::ErrorType::Timeout, AB::ErrorType::NotConnected})
    {
        // The text is empty for each kind, so a handler has to look at ErrorType to tell errors
        // apart.
        const AB::AssetBundleException e(type);
        EXPECT_STREQ(e.what(), "");
        EXPECT_EQ(e.ErrorType(), type);
    }
}

} // namespace
