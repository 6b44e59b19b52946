/*
 * Covers the parts of the network layer that need no server: choosing an environment's address and
 * key, the values taken from environment variables, the saved identity, the action time text and
 * the JSON of commands. Configurations are built by hand or read from JSON and then queried. The
 * command tests use the network fixture, because a request takes its client version and uuid from
 * the manager's shared state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "engine/json/JsonUtility.h"
#include "qn/network/ActionTime.h"
#include "qn/network/Commands.h"
#include "qn/network/NetworkConfig.h"
#include "qn/network/NetworkManager.h"
#include "qn/network/NetworkSaveData.h"
#include "tests/qn/network/NetworkFixture.h"

using namespace QN::Network;

TEST(NetworkConfigTest, SelectsTheFirstEntryOfTheEnvironment)
{
    NetworkConfig config;
    config.networkType = NetworkType::Staging;
    // Two entries match Staging and the earlier one wins. The port is simply part of the host
    // name, and the scheme is written as the enumerator's name, hence "Https" with a capital.
    config.settingList = {{NetworkType::VM, ProtocolType::Http, "vm", "k0"},
                          {NetworkType::Staging, ProtocolType::Https, "host:8443", "k1"},
                          {NetworkType::Staging, ProtocolType::Http, "second", "k2"}};
    EXPECT_EQ(config.InitialApiUrl(), "Https://host:8443/");
    EXPECT_EQ(config.HostName(), "host:8443");
    config.networkType = NetworkType::VM;
    EXPECT_EQ(config.HostName(), "host:8443"); // cached until Initialize
    config.Initialize();
    EXPECT_EQ(config.HostName(), "vm");
    config.networkType = NetworkType::Production;
    config.Initialize();
    // No entry exists for Production: the settings are null and the address is an empty optional,
    // so callers have to check before use.
    EXPECT_EQ(config.CurrentNetworkSettings(), nullptr);
    EXPECT_FALSE(config.InitialApiUrl().has_value());
}

TEST(NetworkConfigTest, ReadsTheAssetFieldsAndTakesTheKeyFromTheEnvironment)
{
    NetworkConfig config;
    Engine::JsonUtility::FromJsonOverwrite(
        R"({"isConnectServer":false,"networkType":1,"timeoutSeconds":2.5,"retryCount":3,)"
        R"("settingList":[{"networkType":1,"protocolType":1,"hostName":"h","initialSharedKey":"asset"}]})",
        config);
    EXPECT_FALSE(config.IsConnectServer());
    EXPECT_EQ(config.RetryCount(), 3);
    EXPECT_FLOAT_EQ(config.TimeoutSeconds(), 2.5f);
    // Holds only while the variable is unset in the test process, since a value there takes
    // precedence over the asset's key.
    EXPECT_EQ(config.InitialSharedKey(), "asset");
    ::setenv(NetworkConfig::InitialSharedKeyVariable, "from-environment", 1);
    // The same object now gives another key, so the variable is read at each call and not cached.
    EXPECT_EQ(config.InitialSharedKey(), "from-environment");
    ::unsetenv(NetworkConfig::InitialSharedKeyVariable);
}

TEST(NetworkConfigTest, PlatformAndDevice)
{
    NetworkConfig config;
    ::unsetenv(NetworkConfig::PlatformVariable);
    EXPECT_EQ(config.Platform(), -1);
    ::setenv(NetworkConfig::PlatformVariable, "2", 1);
    EXPECT_EQ(config.Platform(), 2);
    ::setenv(NetworkConfig::PlatformVariable, "two", 1);
    // Text that is no number gives the same -1 as an unset variable.
    EXPECT_EQ(config.Platform(), -1);
    ::unsetenv(NetworkConfig::PlatformVariable);
    EXPECT_EQ(NetworkConfig::DeviceFromModelName("Pixel 7"), "Pixel7");
    // The name is cut at the first dot and then loses its spaces: "iPad 13.2 Pro" becomes "iPad
    // 13" and then "iPad13".
    EXPECT_EQ(NetworkConfig::DeviceFromModelName("iPad 13.2 Pro"), "iPad13");
    EXPECT_EQ(NetworkConfig::DeviceFromModelName("Think Pad.x"), "ThinkPad");
}

TEST(NetworkSaveDataTest, UuidShapeAndEntryRule)
{
    // The shape of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or
    // b.
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i)
    {
        const std::string uuid = NetworkSaveData::NewUuid();
        EXPECT_TRUE(std::regex_match(uuid, shape)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 20u);
    NetworkSaveData data;
    data.SetUserId("u");
    // A user id alone is not an entry; the password has to be there too.
    EXPECT_FALSE(data.IsEntry());
    data.SetPassword("p");
    EXPECT_TRUE(data.IsEntry());
    // Setting the account does not create a uuid, which stays empty here.
    EXPECT_EQ(Engine::JsonUtility::ToJson(data), R"({"uuid":"","userId":"u","password":"p"})");
}

TEST(ActionTimeTest, ShapeOfTheText)
{
    const std::string text = FormatActionTime(std::chrono::system_clock::now());
    // The last three digits follow the offset without a separator, as in 12345678t123456+01:00789.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{8}t\d{6}[+-]\d{2}:\d{2}\d{3})"))) << text;
}

class CommandRecordTest : public Testing::NetworkFixture
{
};

TEST_F(CommandRecordTest, RequestJsonIsFreshAndOverwritable)
{
    NetworkManager::SetClientVersion("1.2.3");

    UserLogin login;
    const auto first = nlohmann::json::parse(login.RequestJson());
    EXPECT_EQ(first["user"], (nlohmann::json{{"uid", ""}, {"pwd", ""}}));
    EXPECT_EQ(first["api"]["cver"], "1.2.3");
    // Only some commands send the uuid: the login leaves it out, while GateOpen below carries it.
    EXPECT_FALSE(first["api"].contains("uuid"));

    login.SetRequestJson(R"({"user":{"uid":"given"}})");
    EXPECT_EQ(login.UserRecord()->uid, "given");
    // Members absent from the given JSON keep their defaults; a top level that is not an object
    // throws.
    EXPECT_EQ(login.UserRecord()->pwd, "");
    EXPECT_THROW(login.SetRequestJson("[]"), std::exception);

    GateOpen gate;
    EXPECT_EQ(nlohmann::json::parse(gate.RequestJson())["api"]["uuid"], NetworkManager::SaveData().UUID());
    EXPECT_EQ(gate.ResponseData(), nullptr);
}
