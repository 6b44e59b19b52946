/*
 * Checks loading records, texts, prefabs and config objects by name from content folders,
 * including what is cached and how failures are worded. The content directory, the cache and the
 * config instances are static, so the fixture sets the directory before each test and clears the
 * other two afterwards. Loads that take an `error` string return null on failure and put the
 * reason there. Tables of bad names cover the default folder first and then folders chosen by the
 * caller.
 */
#include "TestComponents.h"

#include "engine/assets/ConfigAsset.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/LogSink.h"

#include <gtest/gtest.h>

namespace
{
using namespace AssetsTest;
using Engine::Resources;
using Engine::TextAsset;

// The base gives each config type its own single instance, and the settings record supplies the
// fields to read.
struct TestConfig : Engine::ConfigAsset<TestConfig>, TestSettings
{
    static constexpr const char* ConfigName = "TestSettings";
};

// A record that checks itself after reading.
struct CheckedSettings : TestSettings
{
    // An empty string accepts the record. Other text fails the load and follows the file name in
    // the error.
    std::string Validate() const { return speed < 0.f ? "speed must not be negative" : ""; }
};

// Names a record that does not exist, for the tests of a failing Instance.
struct MissingConfig : Engine::ConfigAsset<MissingConfig>, TestSettings
{
    static constexpr const char* ConfigName = "NoSuchConfig";
};

class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override { Resources::SetContentDirectory(QUORL_TEST_DATA_DIR "/assets"); }
    void TearDown() override
    {
        // Both would otherwise carry over into the next test, including the speed of 3 that one
        // test writes into the shared config.
        Resources::ClearCache();
        TestConfig::SetInstance(nullptr);
    }
};

TEST_F(ResourcesTest, LoadsRecordsAndTextByNameAndCachesThem)
{
    auto settings = Resources::Load<TestSettings>("TestSettings");
    ASSERT_TRUE(settings);
    // An exact comparison works because 12.5 has an exact binary form.
    EXPECT_EQ(settings->speed, 12.5f);
    EXPECT_EQ(settings->title, "Settings");
    EXPECT_EQ(settings->levels, (std::vector<int>{1, 2, 3}));
    // Compares pointers: the second load must give the cached object, not an equal copy.
    EXPECT_EQ(Resources::Load<TestSettings>("TestSettings"), settings);

    auto text = Resources::Load<TextAsset>("Greeting");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "Hello, resources.\n");
}

TEST_F(ResourcesTest, ConfigAssetsLoadOnceByConfigName)
{
    TestConfig* config = TestConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->speed, 12.5f);
    config->speed = 3.f; // the debug console may change a config at run time
    EXPECT_EQ(TestConfig::Instance(), config);
    // The changed value is still there, so Instance did not read the file again.
    EXPECT_EQ(TestConfig::Instance()->speed, 3.f);
    EXPECT_EQ(MissingConfig::Instance(), nullptr);
}

TEST_F(ResourcesTest, AMissingConfigIsLoggedOnceWhileEveryAccessTriesAgain)
{
    // Makes the single log message due again, since another test in this process may already have
    // asked for this config and used it up.
    MissingConfig::SetInstance(nullptr);
    int errors = 0;
    const auto listener = Engine::Log::AddListener(
        [&errors](Engine::Log::Level level, std::string_view message)
        {
            // Counts only errors that name this config, so other log output cannot disturb the
            // result.
            if (level == Engine::Log::Level::Error && message.find("NoSuchConfig") != std::string_view::npos)
                ++errors;
        });
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MissingConfig::Instance(), nullptr);
    // The listener refers to the local `errors`, so it has to go before that variable does.
    Engine::Log::RemoveListener(listener);
    EXPECT_EQ(errors, 1);
}

TEST_F(ResourcesTest, BadNamesAndBadFilesFailNamingTheFile)
{
    struct Case
    {
        std::string name;
        std::string message;
    };
    // The first name is well formed and fails at the file. The others are refused as names,
    // because they climb out of the folder, are absolute or are empty.
    const Case cases[] = {
        {"NoSuchThing", Resources::RecordFile("NoSuchThing").string() + ": no such file"},
        {"../Scenes/TwoRoots", "'../Scenes/TwoRoots' is not a resource name"},
        {"/etc/passwd", "'/etc/passwd' is not a resource name"},
        {"", "'' is not a resource name"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_EQ(Resources::Load<TestSettings>(c.name, error), nullptr) << c.name;
        // Compares only the start of the error, which leaves the text after it free to change.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message);
    }
    std::string error;
    EXPECT_EQ(Resources::Load<TestSettings>("BadSettings", error), nullptr);
    EXPECT_EQ(error,
              Resources::RecordFile("BadSettings").string() + ": field 'speed': expected number, got string");
}

TEST_F(ResourcesTest, LoadsFromAnotherContentFolderWithItsOwnCache)
{
    // The same name in two folders gives two records.
    auto stageSettings = Resources::LoadFrom<TestSettings>("Stages", "TestSettings");
    ASSERT_TRUE(stageSettings);
    EXPECT_EQ(stageSettings->title, "Stage settings");
    // The cache tells records apart by folder as well as name, so the load from `Stages` has not
    // taken this one's place.
    EXPECT_EQ(Resources::Load<TestSettings>("TestSettings")->title, "Settings");
    EXPECT_EQ(Resources::LoadFrom<TestSettings>("Stages", "TestSettings"), stageSettings);
    // Load without a folder means the `Resources` folder, and both ways share one cache entry.
    EXPECT_EQ(Resources::LoadFrom<TestSettings>("Resources", "TestSettings"),
              Resources::Load<TestSettings>("TestSettings"));

    auto prefab = Resources::LoadFrom<Engine::Prefab>("Stages", "Stage001");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->ObjectCount(), 2u);
    // Node paths begin with the name of the prefab's root.
    EXPECT_NE(prefab->FindNode("Stage001/Hole"), nullptr);
    EXPECT_EQ(Resources::LoadFrom<Engine::Prefab>("Stages", "Stage001"), prefab);

    auto notes = Resources::LoadFrom<TextAsset>("Stages", "Notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->Text(), "Stage notes.\n");
    EXPECT_EQ(Resources::PrefabFile("Stages", "Stage001"),
              std::filesystem::path(QUORL_TEST_DATA_DIR "/assets/Stages/Stage001.prefab.json"));
}

TEST_F(ResourcesTest, OtherFoldersKeepTheNameRulesAndRecordChecks)
{
    struct Case
    {
        std::string folder;
        std::string name;
        std::string message;
    };
    // A folder name may have several parts, as `Stages/Colors` shows, but may not be absolute,
    // empty or contain steps upwards. The last case passes all name checks and reads its file, and
    // only then fails in Validate.
    const Case cases[] = {
        {"Stages", "../Resources/TestSettings", "'../Resources/TestSettings' is not a resource name"},
        {"Stages", "/etc/passwd", "'/etc/passwd' is not a resource name"},
        {"..", "TestSettings", "'..' is not a content folder name"},
        {"Stages/../..", "TestSettings", "'Stages/../..' is not a content folder name"},
        {"/etc", "passwd", "'/etc' is not a content folder name"},
        {"", "TestSettings", "'' is not a content folder name"},
        {"Stages", "Missing", Resources::RecordFile("Stages", "Missing").string() + ": no such file"},
        {"Stages/Colors", "NegativeSpeed",
         Resources::RecordFile("Stages/Colors", "NegativeSpeed").string() + ": speed must not be negative"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        // Uses the record type with a Validate method, as the negative speed would load without
        // complaint into plain TestSettings.
        EXPECT_EQ(Resources::LoadFrom<CheckedSettings>(c.folder, c.name, error), nullptr) << c.name;
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
    }
    std::string error;
    // Text has no record file to name, so its message is worded differently.
    EXPECT_EQ(Resources::LoadFrom<TextAsset>("Stages", "Missing", error), nullptr);
    EXPECT_NE(error.find("no such text resource"), std::string::npos) << error;
}

} // namespace
