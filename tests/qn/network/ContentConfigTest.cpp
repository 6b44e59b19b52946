// The shipped development settings, read through the configuration assets as
// the application reads them: the network manager starts from them without
// reporting missing settings, and the issue tracker's address carries no key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/Resources.h"
#include "qn/log/QNDebug.h"
#include "qn/network/WireCipher.h"
#include "qn/network/redmine/Redmine.h"
#include "tests/qn/network/NetworkFixture.h"

namespace QN::Network
{
namespace
{

// Replaces the settings installed by the network fixture with those loaded from the content
// folder, and puts the previous folder back afterwards.
class ContentConfigTest : public Testing::NetworkFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, so that the resets below also discard any configs it
        // installed. With no instance set, the next Instance call loads from the content folder
        // chosen here.
        NetworkFixture::SetUp();
        previousContent = Engine::Resources::ContentDirectory();
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        Engine::Resources::ClearCache();
        NetworkConfig::SetInstance(nullptr);
        Redmine::RedmineConfig::SetInstance(nullptr);
        ::unsetenv(NetworkConfig::InitialSharedKeyVariable);
    }
    void TearDown() override
    {
        // Drops the config loaded from the content before the folder is switched back and the base
        // fixture cleans up.
        Redmine::RedmineConfig::SetInstance(nullptr);
        Engine::Resources::SetContentDirectory(previousContent);
        Engine::Resources::ClearCache();
        NetworkFixture::TearDown();
    }

    std::filesystem::path previousContent;
};

TEST_F(ContentConfigTest, NetworkSettingsPointAtTheLocalReferenceServer)
{
    const NetworkConfig* config = NetworkConfig::Instance();
    ASSERT_NE(config, nullptr) << "content/Resources/QN.Network.Config.json did not load";
    EXPECT_TRUE(config->IsConnectServer());
    ASSERT_NE(config->CurrentNetworkSettings(), nullptr) << "no entry for the selected environment";
    EXPECT_EQ(config->InitialApiUrl(), "Http://127.0.0.1:8080/");
    EXPECT_GT(config->TimeoutSeconds(), 0.0f);
    EXPECT_GE(config->RetryCount(), 0);
    EXPECT_EQ(config->MaxDecompressedSize(), Wire::DefaultMaxDecompressedSize);

    // The key must serve as the AES-256 key (32 one-byte characters first)
    // and must not be one of the test keys.
    const auto key = config->InitialSharedKey();
    // The key is optional, so its presence is asserted before the checks below dereference it.
    ASSERT_TRUE(key);
    EXPECT_GE(key->size(), 32u);
    EXPECT_NO_THROW(Wire::AesKeyOf(*key));
    EXPECT_NE(*key, Testing::InitialKey);
}

TEST_F(ContentConfigTest, ManagerStartsFromTheContentWithoutMissingSettings)
{
    // Entries are recorded only in debug mode. With it off, the loop over the log would find
    // nothing and pass whatever the manager did.
    SetDebugMode(true);
    QNDebug::BasicLogObject().Clear();
    ASSERT_NE(NetworkManager::CreateInstance(), nullptr);

    for (const auto& entry : QNDebug::BasicLogObject().Logs())
        EXPECT_EQ(entry.find("no settings"), std::string::npos) << entry;
    EXPECT_EQ(NetworkManager::BaseApiUrl(), "Http://127.0.0.1:8080/");
    // Before any exchange with a server, the session key is the configured initial key.
    EXPECT_EQ(NetworkManager::Instance()->Activity()->SharedKey(),
              NetworkConfig::Instance()->InitialSharedKey());
    // 36 characters is the usual text form of a UUID: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(NetworkManager::SaveData().UUID().size(), 36u);
    QNDebug::BasicLogObject().Clear();
}

TEST_F(ContentConfigTest, IssueTrackerSettingsAreALocalPlaceholderWithoutKey)
{
    const Redmine::RedmineConfig* config = Redmine::RedmineConfig::Instance();
    ASSERT_NE(config, nullptr) << "content/Resources/QN.Redmine.Config.json did not load";
    // Searching backwards from position 0 can match only at the start, so a port may follow the
    // host name.
    EXPECT_EQ(config->HostName().rfind("localhost", 0), 0u) << config->HostName();
    EXPECT_EQ(config->ProjectId(), 1);
    EXPECT_EQ(Redmine::RedmineConfig::AccessKey(), "");
    EXPECT_EQ(Redmine::Redmine::TicketListUrl(*config),
              config->Protocol() + "://" + config->HostName() + "/issues.json?project_id=1&key=&limit=100");
}

} // namespace
} // namespace QN::Network
