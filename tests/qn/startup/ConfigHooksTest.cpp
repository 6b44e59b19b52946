// The log's debug flag and the save records' key come from the configuration
// only through the start-up hooks: installed, they follow the record on every
// call; without them the log is off and the store refuses with a way out.
#include <memory>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qn/config/BasicConfig.h"
#include "qn/log/QNDebug.h"
#include "qn/persistence/SaveRecordStore.h"
#include "qn/startup/ConfigHooks.h"

namespace QN
{
namespace
{

class ConfigHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto config = std::make_shared<BasicConfig>();
        config->SetEncryptHashKey("0123456789abcdefXYZ");
        BasicConfig::SetInstance(config);
        this->config = config;
    }
    void TearDown() override
    {
        Startup::InstallConfigHooks();
        BasicConfig::SetInstance(nullptr);
    }
    std::shared_ptr<BasicConfig> config;
};

TEST_F(ConfigHooksTest, InstalledHooksReadTheConfigurationOnEveryCall)
{
    Startup::InstallConfigHooks();
    Startup::InstallConfigHooks(); // a second call changes nothing
    EXPECT_FALSE(QNDebug::IsActiveLog());
    config->SetIsDebugMode(true);
    EXPECT_TRUE(QNDebug::IsActiveLog());
    EXPECT_EQ(SaveRecordStore::ConfiguredRecordKey(), "0123456789abcdef");
    config->SetEncryptHashKey("fedcba9876543210");
    EXPECT_EQ(SaveRecordStore::ConfiguredRecordKey(), "fedcba9876543210");
}

TEST_F(ConfigHooksTest, WithoutHooksTheLogIsOffAndTheStoreSaysWhatIsMissing)
{
    config->SetIsDebugMode(true);
    QNDebug::SetDebugModeSource({});
    SaveRecordStore::SetKeySource({});
    EXPECT_FALSE(QNDebug::IsActiveLog());
    try
    {
        SaveRecordStore::ConfiguredRecordKey();
        FAIL() << "a record key was made without a key source";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("InstallConfigHooks"));
    }
}

} // namespace
} // namespace QN
