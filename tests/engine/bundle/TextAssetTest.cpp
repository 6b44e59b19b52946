// Resources and asset bundles hand out the same text asset type: a text read
// from content/Resources and one decoded from a bundle's "Text" entry are
// interchangeable for every caller that holds a shared_ptr<TextAsset>.
#include "engine/assets/Resources.h"
#include "engine/bundle/AssetTypes.h"
#include "engine/bundle/RawAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Engine::AssetTypes;
using Engine::Resources;
using Engine::TextAsset;

TEST(TextAssetTest, ResourcesAndBundlesShareOneTextType)
{
    Resources::SetContentDirectory(QUORL_TEST_DATA_DIR "/assets");
    auto fromResources = Resources::Load<TextAsset>("Greeting");
    ASSERT_TRUE(fromResources);

    const std::string bytes = "Hello, bundle.";
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    auto decoded = AssetTypes::Decode({"Texts/Greeting", "Text", data, "test"});
    auto fromBundle = AssetTypes::As<TextAsset>(decoded);
    ASSERT_TRUE(fromBundle);
    EXPECT_EQ(AssetTypes::NameOf<TextAsset>(), "Text");

    std::vector<std::shared_ptr<TextAsset>> both{fromResources, fromBundle};
    EXPECT_EQ(both[0]->Name(), "Greeting");
    EXPECT_EQ(both[0]->Text(), "Hello, resources.\n");
    EXPECT_EQ(both[1]->Text(), bytes);

    // A bundle unloaded with its objects destroys the text, whatever loaded it.
    AssetTypes::Destroy(decoded);
    EXPECT_TRUE(fromBundle->IsDestroyed());
    EXPECT_TRUE(fromBundle->Text().empty());
    EXPECT_FALSE(fromResources->IsDestroyed());
    Resources::ClearCache();
}

} // namespace
