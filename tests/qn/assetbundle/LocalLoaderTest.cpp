// The streaming-assets variant (the sample bundles from a local folder) and
// the resources variant (no bundles, the built-in resources by path).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/bundle/RawAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "qn/assetbundle/AssetLoaderFromResources.h"
#include "qn/assetbundle/AssetLoaderFromStreamingAssets.h"
#include "tests/qn/assetbundle/ContentFolder.h"
#include "tests/qn/assetbundle/LoaderFixture.h"

namespace
{

using namespace AssetBundleTest;
using Engine::TextAsset;
using ::testing::ElementsAre;

// Runs the base set-up first and only then selects the streaming-assets load type. Initialize is
// left to each test, because one of them has to alter the served folder before the manifest is
// read.
class StreamingAssetsTest : public LoaderFixture
{
protected:
    void SetUp() override
    {
        LoaderFixture::SetUp();
        UseConfig(AB::LoadType::StreamingAssets);
    }
};

TEST_F(StreamingAssetsTest, SampleBundlesLoadEndToEndWithTheirDependencies)
{
    ASSERT_NE(dynamic_cast<AB::AssetLoaderFromStreamingAssets*>(AB::AssetLoader::Loader()), nullptr);
    ASSERT_TRUE(Initialize());
    std::shared_ptr<TextAsset> title;
    AB::AssetLoader::LoadAsObservable<TextAsset>("ui/title", "title").Subscribe([&](auto a) { title = a; });
    ASSERT_TRUE(Pump([&] { return title != nullptr; }));
    EXPECT_EQ(title->Text(), "PUSH TO START\n");
    std::vector<std::string> order;
    // The cached records are expected with dependencies ahead of the bundle that needs them, so
    // asking for "ui/title" alone lists the two shared bundles first.
    for (const auto& record : *AB::AssetLoader::CachedAssetList())
        order.push_back(record->AssetBundleName());
    EXPECT_THAT(order, ElementsAre("shared/fonts", "shared/colors", "ui/title"));
    EXPECT_EQ(server.Requests().size(), 0u);                        // nothing over the network
    EXPECT_FALSE(AB::AssetLoader::IsAlreadyDownloaded("ui/title")); // no cache for local bundles

    // The main asset of a bundle is named like its last segment.
    std::shared_ptr<Engine::BytesAsset> missing;
    std::optional<AB::ErrorType> error;
    // Without an asset name the lookup uses the bundle's last segment, here "title". That name
    // exists, but under another type, and the mismatch must arrive as an error rather than as a
    // null asset.
    AB::AssetLoader::LoadAsObservable<Engine::BytesAsset>("ui/title")
        .Subscribe([&](auto a) { missing = a; }, [&](std::exception_ptr e)
                   { error = Engine::Rx::ErrorAs<AB::AssetBundleException>(e)->ErrorType(); });
    // Either outcome ends the wait, so an unexpected success shows up in the comparison below
    // instead of as a pump that never gets its condition.
    ASSERT_TRUE(Pump([&] { return missing || error; }));
    EXPECT_EQ(error, AB::ErrorType::Null); // "title" is Text, not Bytes
}

TEST_F(StreamingAssetsTest, SceneOfABundleLoadsAndUnloads)
{
    ASSERT_TRUE(Initialize());
    bool loaded = false;
    // The scene name also comes from the last segment: "ui/title" opens the scene "title".
    AB::AssetLoader::LoadSceneAsObservable("ui/title").Subscribe([&](auto) { loaded = true; });
    ASSERT_TRUE(Pump([&] { return loaded; }));
    EXPECT_NE(Engine::SceneManager::GetSceneByName("title"), nullptr);
    EXPECT_NE(Engine::GameObject::Find("TitleRoot/Logo"), nullptr);
    EXPECT_EQ(Record("ui/title")->ReferenceCount(), 1); // held until UnloadScene

    bool unloaded = false;
    // With true the scene itself is unloaded as well. That takes frames to finish, so the scene
    // and the record are checked only after the callback has run.
    AB::AssetLoader::UnloadScene("ui/title", true, [&] { unloaded = true; });
    ASSERT_TRUE(Pump([&] { return unloaded; }));
    EXPECT_EQ(Engine::SceneManager::GetSceneByName("title"), nullptr);
    EXPECT_EQ(Record("ui/title"), nullptr);
}

TEST_F(StreamingAssetsTest, UnloadSceneWithoutUnloadingReleasesOnly)
{
    ASSERT_TRUE(Initialize());
    bool loaded = false;
    AB::AssetLoader::LoadSceneAsObservable("ui/title").Subscribe([&](auto) { loaded = true; });
    ASSERT_TRUE(Pump([&] { return loaded; }));
    bool called = false;
    AB::AssetLoader::UnloadScene("ui/title", false, [&] { called = true; });
    // A few frames give a late callback the chance to show up before its absence is checked.
    Frames(3);
    EXPECT_FALSE(called);
    EXPECT_EQ(Record("ui/title"), nullptr);
    EXPECT_NE(Engine::SceneManager::GetSceneByName("title"), nullptr);
}

TEST_F(StreamingAssetsTest, MissingManifestFileFailsReading)
{
    // Has to happen before Initialize, which reads this file.
    std::filesystem::remove(served.Path() / "bundles/1.0/Linux/CustomLinuxManifest");
    std::optional<AB::ErrorType> error;
    AB::AssetLoader::Initialize({}, [&](const AB::AssetBundleException& e) { error = e.ErrorType(); });
    ASSERT_TRUE(Pump([&] { return error.has_value(); }));
    EXPECT_EQ(*error, AB::ErrorType::Null);
}

// Points the content folder at the test data for each test. The setting is not part of the fixture
// object, so TearDown puts the usual folder back before the base cleans up.
class ResourcesVariantTest : public LoaderFixture
{
protected:
    void SetUp() override
    {
        LoaderFixture::SetUp();
        UseConfig(AB::LoadType::ResourcesLoad);
        SetContentFolder(std::filesystem::path(QUORL_TEST_DATA_DIR) / "assetbundle");
    }
    void TearDown() override
    {
        SetContentFolder(QUORL_CONTENT_DIR);
        LoaderFixture::TearDown();
    }
};

TEST(VariantPathTest, SuffixIsTriedOnEverySegmentForEachVariant)
{
    const std::vector<std::string> variants{"hd", "sd"};
    std::vector<std::string> paths{"ui/icon"};
    std::size_t index = 0;
    // Each step feeds the last path back in. With "hd" the suffix moves from "ui" to "icon", then
    // comes off again, and that plain path advances the index to "sd". Six steps therefore bring
    // the index to 2 and end the loop.
    while (index < variants.size())
    {
        auto [path, next] = AB::AssetLoaderFromResources::NextVariantPath(paths.back(), variants, index);
        paths.push_back(path);
        index = next;
    }
    EXPECT_THAT(paths, ElementsAre("ui/icon", "ui.hd/icon", "ui/icon.hd", "ui/icon", "ui.sd/icon",
                                   "ui/icon.sd", "ui/icon"));
    // A dot already in the path counts as a variant suffix.
    EXPECT_EQ(AB::AssetLoaderFromResources::NextVariantPath("a.x/b", variants, 0).first, "a/b.hd");
}

TEST_F(ResourcesVariantTest, MissingPathGoesThroughTheVariantsBeforeFailing)
{
    ASSERT_NE(dynamic_cast<AB::AssetLoaderFromResources*>(AB::AssetLoader::Loader()), nullptr);
    std::optional<AB::ErrorType> error;
    // The callbacks write through references and may run after this lambda has returned, so the
    // target and the error must outlive the pump that follows.
    auto load = [&](const char* path, std::shared_ptr<TextAsset>& into)
    {
        AB::AssetLoader::LoadAsObservable<TextAsset>(path).Subscribe(
            [&into](auto a) { into = a; }, [&](std::exception_ptr e)
            { error = Engine::Rx::ErrorAs<AB::AssetBundleException>(e)->ErrorType(); });
    };
    std::shared_ptr<TextAsset> icon;
    load("ui/icon", icon);
    ASSERT_TRUE(Pump([&] { return error.has_value(); }));
    EXPECT_EQ(*error, AB::ErrorType::Null); // no variant list: fails at once

    // A leftover error would satisfy the next wait at once.
    error.reset();
    AB::AssetLoader::SetVariants(std::vector<std::string>{"hd", "sd"});
    // In the order checked by the path test above, "ui.sd/icon" is the fifth candidate, reached
    // after the plain path and both "hd" forms have failed.
    load("ui/icon", icon);
    EXPECT_TRUE(AB::AssetLoader::IsLoading());
    ASSERT_TRUE(Pump([&] { return icon || error; }));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Text(), "sd icon\n");
    EXPECT_FALSE(AB::AssetLoader::IsLoading());
    // The text alone does not tell which "sd" path was used; the log does.
    const std::string log = AB::AssetBundleLog::Output();
    EXPECT_NE(log.find("Load Succeeded: ui.sd/icon"), std::string::npos);
}

TEST_F(ResourcesVariantTest, MultiAssetLoadIsInInputOrder)
{
    std::optional<std::vector<std::shared_ptr<TextAsset>>> assets;
    // "fonts" is asked for twice on purpose: a repeated name keeps its own slot, so results match
    // the input by index.
    AB::AssetLoader::LoadAsObservable<TextAsset>("shared",
                                                 std::vector<std::string>{"fonts", "colors", "fonts"})
        .Subscribe([&](const auto& a) { assets = a; });
    ASSERT_TRUE(Pump([&] { return assets.has_value(); }));
    ASSERT_EQ(assets->size(), 3u);
    EXPECT_EQ(assets->at(0)->Text(), "plain fonts\n");
    EXPECT_EQ(assets->at(1)->Text(), "plain colors\n");
    EXPECT_EQ(assets->at(2)->Text(), "plain fonts\n");
    bool downloaded = false;
    // No frame is pumped before the check: this variant has nothing to download, so the stream
    // must complete during Subscribe.
    AB::AssetLoader::DownloadAsObservable("shared").Subscribe([](float) {}, [&] { downloaded = true; });
    EXPECT_TRUE(downloaded);
    EXPECT_FLOAT_EQ(AB::AssetLoader::DownloadProgress("shared"), 1.f);
}

} // namespace
