/*
 * Checks asset bundles from building and typed loading to unloading and the refusal of bad
 * archives. SampleBundle is the common input and mixes good assets with a Counter that cannot be
 * parsed and an asset whose type is not registered. The fixture registers Counter before each
 * test, so its callbacks show when bytes are turned into an object and when that object is
 * destroyed. Malformed archives and indexes are put together with RawZip instead of the builder. A
 * failed open is explained by the result's Error, a failed load by the bundle's LastError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetBundleBuilder.h"
#include "engine/bundle/RawAssets.h"
#include "tests/engine/bundle/BundleTestSupport.h"
#include "tests/engine/net/NetTestSupport.h"

using Engine::AssetBundle;
using Engine::AssetBundleBuilder;
using Engine::BytesAsset;
using Engine::TextAsset;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

namespace
{

// A type registered by "another module" in this test: a number stored as text.
struct Counter
{
    int Value = 0;
    // Set by the destroy callback. The object stays readable afterwards because the test still
    // holds a shared pointer to it.
    bool Destroyed = false;
};

// Ties the C++ type to the name "Counter" that bundle entries carry, so both LoadAsset<Counter>
// and the stored type name lead to the same callbacks. It runs before every test of the fixture,
// so registering the same type again has to be accepted.
void RegisterCounter()
{
    Engine::AssetTypes::Register<Counter>(
        "Counter",
        [](const Engine::AssetSource& s)
        {
            const std::string text(s.Bytes.begin(), s.Bytes.end());
            // std::stoi alone would read "3x" as 3, so anything but digits is refused first. The
            // exception text ends up in LastError: "three" gives "not a number: three".
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
                throw std::runtime_error("not a number: " + text);
            return std::make_shared<Counter>(Counter{std::stoi(text)});
        },
        [](Counter& c) { c.Destroyed = true; });
}

std::vector<std::uint8_t> Bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> SampleBundle()
{
    // The order matters, as the first asset added becomes the main one. "readme" may appear twice
    // because its two assets differ in type. Its byte string is given a length of 3 because it
    // starts with a zero byte, where a plain C string would end.
    return AssetBundleBuilder("ui/icons")
        .AddText("icons", "main text")
        .AddText("readme", "second text")
        .AddAsset("readme", "Bytes", Bytes(std::string("\0\1\2", 3)))
        .AddAsset("lives", "Counter", Bytes("3"))
        .AddAsset("broken", "Counter", Bytes("three"))
        .AddAsset("mystery", "NoSuchType", Bytes("?"))
        .AddScene("Level1", R"({"objects":[]})")
        .Build();
}

class AssetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterCounter(); }
};

TEST_F(AssetBundleTest, LoadsAssetsByNameAndType)
{
    auto opened = AssetBundle::LoadFromMemory(SampleBundle(), "memory:sample");
    ASSERT_TRUE(opened) << opened.Error;
    auto& bundle = *opened.Bundle;
    EXPECT_EQ(bundle.Name(), "ui/icons");
    // Names come in the order they were added, and "readme" is listed once although two assets
    // share it.
    EXPECT_THAT(bundle.GetAllAssetNames(), ElementsAre("icons", "readme", "lives", "broken", "mystery"));
    EXPECT_THAT(bundle.GetAllScenePaths(), ElementsAre("Level1"));

    EXPECT_EQ(bundle.MainAssetName(), "icons");
    auto main = bundle.LoadMainAsset<TextAsset>();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->Text(), "main text");

    auto readmeText = bundle.LoadAsset<TextAsset>("readme");
    auto readmeBytes = bundle.LoadAsset<BytesAsset>("readme");
    ASSERT_TRUE(readmeText && readmeBytes);
    EXPECT_EQ(readmeText->Text(), "second text");
    EXPECT_EQ(readmeBytes->Bytes(), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(bundle.LoadAsset<TextAsset>("readme"), readmeText); // same object while loaded

    auto lives = bundle.LoadAsset<Counter>("lives");
    ASSERT_TRUE(lives);
    EXPECT_EQ(lives->Value, 3);
}

TEST_F(AssetBundleTest, FailedAssetLoadsSayWhy)
{
    auto opened = AssetBundle::LoadFromMemory(SampleBundle(), "memory:sample");
    ASSERT_TRUE(opened) << opened.Error;
    auto& bundle = *opened.Bundle;
    // Pairs a load with part of the message it must leave behind.
    struct Case
    {
        // Wrapping the load delays it until the loop, so LastError is read right after its own
        // failure and not after that of a later case. It returns true when the load failed, which
        // hides the different asset types behind one signature.
        std::function<bool()> load;
        const char* message;
    };
    // Two cases concern missing registrations: "mystery" fails on the type name stored in the
    // bundle, std::string on the C++ type asked for.
    const Case cases[] = {
        {[&] { return bundle.LoadAsset<TextAsset>("absent") == nullptr; }, "has no asset 'absent'"},
        {[&] { return bundle.LoadAsset<Counter>("icons") == nullptr; }, "not of type Counter"},
        {[&] { return bundle.LoadAsset<Counter>("broken") == nullptr; }, "not a number: three"},
        {[&] { return bundle.LoadAssetOfType("mystery", "NoSuchType") == nullptr; },
         "which no module has registered"},
        {[&] { return bundle.LoadAsset<std::string>("icons") == nullptr; }, "no registered asset type"},
        {[&] { return !bundle.LoadSceneData("Level2").has_value(); }, "has no scene 'Level2'"},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.load()) << c.message;
        EXPECT_THAT(bundle.LastError(), HasSubstr(c.message));
        // The label given when opening must be in every message, so a log shows which bundle
        // failed.
        EXPECT_THAT(bundle.LastError(), HasSubstr("memory:sample"));
    }
}

TEST_F(AssetBundleTest, SceneDataIsFoundThroughLoadedBundles)
{
    auto opened = AssetBundle::LoadFromMemory(SampleBundle(), "memory:scenes");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.Bundle->LoadSceneData("Level1"), R"({"objects":[]})");
    // The lookup is static and searches the loaded bundles. Unloading removes the bundle from it
    // even though the test still holds a pointer to the bundle.
    EXPECT_EQ(AssetBundle::FindLoadedScene("Level1"), opened.Bundle);
    opened.Bundle->Unload(false);
    EXPECT_EQ(AssetBundle::FindLoadedScene("Level1"), nullptr);
}

TEST_F(AssetBundleTest, UnloadWithOrWithoutTakenObjects)
{
    for (bool destroyObjects : {false, true})
    {
        SCOPED_TRACE(destroyObjects);
        // Unloading is final, so each pass opens a bundle of its own.
        auto opened = AssetBundle::LoadFromMemory(SampleBundle(), "memory:unload");
        ASSERT_TRUE(opened);
        auto text = opened.Bundle->LoadAsset<TextAsset>("icons");
        auto lives = opened.Bundle->LoadAsset<Counter>("lives");
        ASSERT_TRUE(text && lives);
        opened.Bundle->Unload(destroyObjects);
        EXPECT_TRUE(opened.Bundle->IsUnloaded());
        // Without destruction, objects already handed out keep working on their own. With it, the
        // destroy step runs on them although the test still holds them: the text becomes empty and
        // the counter's flag is set.
        EXPECT_EQ(text->IsDestroyed(), destroyObjects);
        EXPECT_EQ(lives->Destroyed, destroyObjects);
        EXPECT_EQ(text->Text(), destroyObjects ? "" : "main text");
        // "readme" was not loaded before the unload, so this shows that new loads are refused too.
        EXPECT_EQ(opened.Bundle->LoadAsset<TextAsset>("readme"), nullptr);
        EXPECT_THAT(opened.Bundle->LastError(), HasSubstr("unloaded"));
    }
}

TEST_F(AssetBundleTest, LoadsFromFile)
{
    Engine::Testing::TempFolder folder;
    const auto bytes = SampleBundle();
    const auto file = folder.Write("icons.bundle", std::string(bytes.begin(), bytes.end()));
    auto opened = AssetBundle::LoadFromFile(file);
    ASSERT_TRUE(opened) << opened.Error;
    EXPECT_EQ(opened.Bundle->LoadAsset<TextAsset>("readme")->Text(), "second text");

    auto missing = AssetBundle::LoadFromFile(folder.Path() / "absent.bundle");
    EXPECT_FALSE(missing);
    EXPECT_THAT(missing.Error, HasSubstr("absent.bundle"));
}

TEST_F(AssetBundleTest, DamagedArchivesAndBadIndexesAreRefused)
{
    const auto good = SampleBundle();
    auto truncated = good;
    // A zip archive keeps its directory at the end, so cutting off the second half loses the list
    // of entries.
    truncated.resize(good.size() / 2);
    // A valid index naming entry e1. Packed without that entry, it fails only on the missing data.
    const std::string index = R"({"name":"b","assets":[{"name":"a","type":"Text","entry":"e1"}]})";
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // The cases go from the outside in: data, archive, index, then entries. Each duplicate case
    // breaks a single rule: "entry twice" gives two assets one entry, while "asset twice" repeats
    // name and type but uses separate entries.
    const Case cases[] = {
        {"empty", {}, "no data"},
        {"not a zip", Bytes("just some text, not an archive"), "not a readable bundle archive"},
        {"truncated", truncated, "not a readable bundle archive"},
        {"no index", BundleTest::RawZip({{"e1", "x"}}), "no entry 'bundle.json'"},
        {"index not json", BundleTest::RawZip({{"bundle.json", "{oops"}, {"e1", "x"}}), "not valid JSON"},
        {"index without name", BundleTest::RawZip({{"bundle.json", "{}"}}), "no \"name\""},
        {"missing entry", BundleTest::RawZip({{"bundle.json", index}}),
         "names entry 'e1', which the archive does not hold"},
        {"entry twice",
         BundleTest::RawZip({{"bundle.json", R"({"name":"b","assets":[{"name":"a","type":"Text","entry":"e1"},
                                                 {"name":"c","type":"Text","entry":"e1"}]})"},
                             {"e1", "x"}}),
         "names entry 'e1' twice"},
        {"asset twice",
         BundleTest::RawZip({{"bundle.json", R"({"name":"b","assets":[{"name":"a","type":"Text","entry":"e1"},
                                                 {"name":"a","type":"Text","entry":"e2"}]})"},
                             {"e1", "x"},
                             {"e2", "y"}}),
         "lists asset 'a' of type Text twice"},
        {"asset without type",
         BundleTest::RawZip(
             {{"bundle.json", R"({"name":"b","assets":[{"name":"a","entry":"e1"}]})"}, {"e1", "x"}}),
         "has no \"type\""},
        {"scene twice",
         BundleTest::RawZip({{"bundle.json", R"({"name":"b","scenes":[{"name":"s","entry":"e1"},
                                                 {"name":"s","entry":"e2"}]})"},
                             {"e1", "x"},
                             {"e2", "y"}}),
         "lists scene 's' twice"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The label differs per case, so finding it in the error proves that it was passed on.
        auto opened = AssetBundle::LoadFromMemory(c.bytes, std::string("test:") + c.what);
        EXPECT_FALSE(opened);
        EXPECT_THAT(opened.Error, HasSubstr(c.message));
        EXPECT_THAT(opened.Error, HasSubstr(std::string("test:") + c.what));
    }
}

TEST_F(AssetBundleTest, CorruptedEntryDataFailsThatAssetOnly)
{
    const std::string payload(4096, 'Q');
    const auto bytes = AssetBundleBuilder("b").AddText("big", payload).AddText("small", "ok").Build();
    // Flip each byte in turn: the bundle is refused, or the damaged asset fails
    // with an error while the others still load; never a crash or wrong data.
    int damagedAssets = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        auto damaged = bytes;
        // XOR with a non-zero value changes every byte, whatever it held: 0x00 becomes 0x55 and
        // 0xFF becomes 0xAA.
        damaged[i] ^= 0x55;
        auto opened = AssetBundle::LoadFromMemory(damaged, "damaged");
        if (!opened)
            continue;
        // A load may succeed when the flipped byte lies outside this asset's data, but then the
        // text must be exact. Comparing inside EXPECT_TRUE keeps the 4096 characters out of a
        // failure message.
        if (auto big = opened.Bundle->LoadAsset<TextAsset>("big"))
            EXPECT_TRUE(big->Text() == payload) << "byte " << i;
        else if (opened.Bundle->LastError().find("is damaged") != std::string::npos)
        {
            // Only errors reporting damage are counted. A load that fails for another reason, such
            // as a changed name, passes without being counted.
            ++damagedAssets;
            auto small = opened.Bundle->LoadAsset<TextAsset>("small");
            ASSERT_TRUE(small) << opened.Bundle->LastError();
            EXPECT_EQ(small->Text(), "ok");
        }
    }
    // Without this the test would also pass if every damaged bundle were refused on opening and
    // the check of single assets never ran.
    EXPECT_GT(damagedAssets, 0);
}

TEST_F(AssetBundleTest, BuilderRefusesDuplicates)
{
    AssetBundleBuilder builder("b");
    builder.AddText("a", "1").AddAsset("a", "Bytes", Bytes("1")).AddScene("s", "{}");
    // "a" already exists as text and as bytes. Only the repeated pair of name and type is refused,
    // so the chain above must not throw.
    EXPECT_THROW(builder.AddText("a", "2"), std::invalid_argument);
    EXPECT_THROW(builder.AddScene("s", "{}"), std::invalid_argument);
}

} // namespace
