// BasicConfig: read from the built-in resources, the key override from the
// environment, and clear errors for a missing or malformed resource.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/LogSink.h"
#include "qn/config/BasicConfig.h"
#include "tests/engine/core/TempFolder.h"

namespace
{

namespace fs = std::filesystem;

// Gives each test an empty content directory of its own. The content directory, the environment
// variable and the cached record are shared by the whole process, so they are reset both before
// and after each test.
class BasicConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = temp.Path();
        fs::create_directories(folder / "Resources");
        Engine::Resources::SetContentDirectory(folder);
        ::unsetenv(QN::BasicConfig::EncryptHashKeyVariable);
        // Null drops the cached record. Without this, the first lookup would return the record of
        // an earlier test and never read the new folder.
        QN::BasicConfig::SetInstance(nullptr);
    }
    void TearDown() override
    {
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        ::unsetenv(QN::BasicConfig::EncryptHashKeyVariable);
        QN::BasicConfig::SetInstance(nullptr);
    }
    // Replaces the resource and clears the resource cache so that the next load sees the new text.
    // The record cached by BasicConfig is left alone, which the check for caching relies on.
    void WriteResource(const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything can read it.
        std::ofstream(folder / "Resources" / "QN.Basic.Config.json") << text;
        Engine::Resources::ClearCache();
    }
    Engine::Testing::TempFolder temp{"qn-config"};
    // Set in SetUp; the directory exists only as long as temp does.
    fs::path folder; // temp's
};

TEST_F(BasicConfigTest, ReadsEveryFieldOfTheResource)
{
    WriteResource(R"({"iOSGpuList":[],"androidGpuList":[{"spec":2,"gpuName":"Adreno","modelNumber":640}],
        "isProduction":true,"isSandBox":true,"isDebugMode":true,"buildVersion":"2.3.4",
        "encryptHashKey":"abcdefghijklmnopqrstuvwxyz","buildNumber":"77"})");
    const auto& config = QN::BasicConfig::Require();
    // The asset's flag in development builds; always off in release builds.
    EXPECT_EQ(config.IsDebugMode(), QN::BasicConfig::IsDevelopmentBuild());
    EXPECT_TRUE(config.IsProduction());
    EXPECT_TRUE(config.IsSandBox());
    EXPECT_EQ(config.BuildVersion(), "2.3.4");
    EXPECT_EQ(config.BuildNumber(), "77");
    EXPECT_EQ(config.EncryptHashKey(), "abcdefghijklmnopqrstuvwxyz");
    ASSERT_EQ(config.AndroidGpuList().size(), 1u);
    // The number 2 in the JSON maps to Spec::High.
    EXPECT_EQ(config.AndroidGpuList()[0].spec, QN::Spec::High);
    EXPECT_EQ(config.AndroidGpuList()[0].modelNumber, 640);
    EXPECT_TRUE(config.IOSGpuList().empty());

    // Cached for the run: a changed file is not read again.
    WriteResource(R"({"isDebugMode":false})");
    // The file now says false. In a development build the first read gave true, so a second read
    // would show here.
    EXPECT_EQ(QN::BasicConfig::Instance()->IsDebugMode(), QN::BasicConfig::IsDevelopmentBuild());
}

TEST_F(BasicConfigTest, DefaultsForMissingMembers)
{
    WriteResource("{}");
    const auto& config = QN::BasicConfig::Require();
    // An absent flag means off, also in development builds; an empty object is a valid resource,
    // not an error.
    EXPECT_FALSE(config.IsDebugMode());
    EXPECT_EQ(config.BuildNumber(), "");
    EXPECT_EQ(config.EncryptHashKey(), "");
}

TEST_F(BasicConfigTest, TheEnvironmentOverridesTheHashKeyOfTheResource)
{
    WriteResource(R"({"encryptHashKey":"from-the-content-file"})");
    ::setenv(QN::BasicConfig::EncryptHashKeyVariable, "from-the-environment-0123", 1);
    EXPECT_EQ(QN::BasicConfig::Require().EncryptHashKey(), "from-the-environment-0123");

    // A record set in code is taken as it is.
    auto set = std::make_shared<QN::BasicConfig>();
    set->SetEncryptHashKey("set-by-the-tool-0123456");
    QN::BasicConfig::SetInstance(set);
    // The environment variable is still set at this point, yet the key set in code wins: the
    // override applies to a record read from the resource, not to one passed to SetInstance.
    EXPECT_EQ(QN::BasicConfig::Require().EncryptHashKey(), "set-by-the-tool-0123456");
}

TEST_F(BasicConfigTest, AMissingResourceIsAClearErrorAndIsRetried)
{
    try
    {
        // The same failure shows in two ways: Instance gives null, while Require throws a
        // ConfigError that says why.
        EXPECT_EQ(QN::BasicConfig::Instance(), nullptr);
        QN::BasicConfig::Require();
        FAIL() << "no error for a missing resource";
    }
    catch (const QN::ConfigError& e)
    {
        std::string message = e.what();
        // The message must carry the resource name in quotes, the reason and the full path of the
        // file that was looked for.
        EXPECT_NE(message.find("\"QN.Basic.Config\""), std::string::npos) << message;
        EXPECT_NE(message.find("no such file"), std::string::npos) << message;
        EXPECT_NE(message.find((folder / "Resources" / "QN.Basic.Config.json").string()), std::string::npos)
            << message;
    }
    WriteResource(R"({"buildNumber":"5"})");
    // Works without SetInstance(nullptr), because a failed load leaves no record behind and the
    // next lookup reads again.
    EXPECT_EQ(QN::BasicConfig::Require().BuildNumber(), "5");
}

TEST_F(BasicConfigTest, EachLoadFailureIsLoggedOnceWhileLookupsKeepRetrying)
{
    std::vector<std::string> errors;
    // Keeps only errors that mention this resource, so unrelated log output cannot change the
    // counts below.
    auto listener = Engine::Log::AddListener(
        [&](Engine::Log::Level level, std::string_view message)
        {
            if (level == Engine::Log::Level::Error &&
                message.find("QN.Basic.Config") != std::string_view::npos)
                errors.emplace_back(message);
        });
    auto lookups = [](int count)
    {
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(QN::BasicConfig::Instance(), nullptr);
    };

    // Five failing lookups with the same fault must give one logged error.
    lookups(5);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no such file"), std::string::npos) << errors[0];

    // A different fault is news; repeating it is not.
    WriteResource(R"({"isDebugMode": tru})");
    lookups(3);
    // The total is 2: one for the missing file and one for the bad JSON, however often each was
    // looked up.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("malformed JSON"), std::string::npos) << errors[1];

    // The retry still picks the resource up once it is there.
    WriteResource(R"({"buildNumber":"9"})");
    ASSERT_NE(QN::BasicConfig::Instance(), nullptr);
    EXPECT_EQ(QN::BasicConfig::Instance()->BuildNumber(), "9");

    // Losing it again after a good load is reported again, once.
    fs::remove(folder / "Resources" / "QN.Basic.Config.json");
    // Both caches have to go after the good load: the resource cache, which may still hold the
    // text, and the config record, which Instance would otherwise return without reading.
    Engine::Resources::ClearCache();
    QN::BasicConfig::SetInstance(nullptr);
    lookups(4);
    Engine::Log::RemoveListener(listener);
    // The third error has the same cause as the first, but a successful load lies between them, so
    // it counts as new. In all, twelve failing lookups give three errors.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[2].find("no such file"), std::string::npos) << errors[2];
}

TEST_F(BasicConfigTest, AMalformedResourceNamesTheResourceAndTheFault)
{
    // The faults are broken syntax, a member of the wrong type and a top-level value that is not
    // an object. For the wrong type the message must name the member.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"isDebugMode": tru})", "malformed JSON"},
        {R"({"isDebugMode": "yes"})", "isDebugMode"},
        {R"([1, 2])", "object"},
    };
    for (const auto& [text, fault] : cases)
    {
        WriteResource(text);
        try
        {
            QN::BasicConfig::Require();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << text;
        }
        catch (const QN::ConfigError& e)
        {
            std::string message = e.what();
            EXPECT_NE(message.find("QN.Basic.Config"), std::string::npos) << message;
            EXPECT_NE(message.find(fault), std::string::npos) << message;
        }
    }
}

// Uses no fixture, since it checks the real content directory and not a temporary one.
TEST(BasicConfigContent, TheShippedResourceHasAUsableRecordKey)
{
    ::unsetenv(QN::BasicConfig::EncryptHashKeyVariable);
    // LoadFile takes an explicit path, so neither the content directory nor the cached record
    // plays a part. The variable is unset first so that the key checked is the one in the file.
    auto config =
        QN::BasicConfig::LoadFile(std::string(QUORL_CONTENT_DIR) + "/Resources/QN.Basic.Config.json");
    // The record key is its first 16 characters, which must be 16 bytes in UTF-8.
    ASSERT_GE(config.EncryptHashKey().size(), 16u);
    // A character below 0x80 takes one byte in UTF-8, so sixteen of them are exactly 16 bytes; a
    // single "é" would already make it 17.
    for (char c : config.EncryptHashKey().substr(0, 16))
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    // Developer features on in development builds, off in release builds.
    EXPECT_EQ(config.IsDebugMode(), QN::BasicConfig::IsDevelopmentBuild());
}

} // namespace
