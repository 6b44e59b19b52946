/*
 * Checks how addressable assets are named, loaded, counted and released. Addresses are built from
 * prefixes or from a kind and a number, then loaded through AddressablesLoader, which keeps its
 * own reference counts above those of Engine::Addressables. Loads finish only while frames are
 * stepped, so each test starts its loads, steps the frames and then reads results and counts. Many
 * tests compare both sets of counts, because a release must also hand back the requests made to
 * the engine. The last test covers the observable form, which reports through callbacks instead of
 * a task.
 */
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/bundle/RawAssets.h"
#include "engine/core/GameObject.h"
#include "quorl/assets/AddressableAssetManager.h"
#include "quorl/assets/AddressablesLoader.h"
#include "quorl/assets/AssetPath.h"
#include "quorl/assets/ResourceCommand.h"
#include "tests/quorl/assets/AddressableFrames.h"

namespace
{

using Quorl::Common::AddressableLoadError;
using Quorl::Common::AddressablesLoader;
using Quorl::Common::ResourceCommand;
using Quorl::Common::ResourceType;
using Quorl::Common::Asset::AddressableAssetManager;
using Quorl::Common::Asset::AssetPath;
using Quorl::Testing::AddressableFrames;
using Quorl::Testing::LogCapture;
using Text = Engine::TextAsset;
using Task = Engine::Async::Task<std::shared_ptr<Text>>;

// The catalog folder that AddressableFrames opens. The addresses below must exist in it, with the
// texts the tests expect, such as "world twelve".
const std::filesystem::path Catalog = std::filesystem::path(QUORL_TEST_DATA_DIR) / "addressable-access";
const std::string World = "Prefabs/Worlds/World012";
const std::string Worker = "Prefabs/Workers/Worker07";

TEST(AssetPathTest, BuildsEachAddressFromItsPrefix)
{
    // The name is appended unchanged, spaces included.
    EXPECT_EQ(AssetPath::ConfigAsset::Common("Initialize Object Data"),
              "ScriptableObject/Common/Initialize Object Data");
    EXPECT_EQ(AssetPath::ConfigAsset::Game("Stage"), "ScriptableObject/Game/Stage");
    EXPECT_EQ(AssetPath::Sound::SE("click"), "Sound/SE/click");
    EXPECT_EQ(AssetPath::Sound::BGM("main"), "Sound/BGM/main");
}

TEST(ResourceCommandTest, NamesFromKindAndNumber)
{
    struct Case
    {
        std::string name;
        std::string expected;
    };
    // The number is padded to a minimum width that depends on the kind: worker 7 becomes 07,
    // crystal 5 becomes 005 and world 12 becomes 012. World 1234 is wider than three digits and is
    // kept whole. None, and a value outside the known kinds such as 9, give an empty name, while a
    // command made from a plain name returns it as it is.
    const Case cases[] = {
        {ResourceCommand<Text>(ResourceType::Worker, 7).ResourceName(), "Prefabs/Workers/Worker07"},
        {ResourceCommand<Text>(ResourceType::WorkerBase, 3).ResourceName(),
         "Prefabs/WorkerBases/WorkerBase03"},
        {ResourceCommand<Text>(ResourceType::Crystal, 5).ResourceName(), "Prefabs/Crystals/Crystal005"},
        {ResourceCommand<Text>(ResourceType::World, 12).ResourceName(), "Prefabs/Worlds/World012"},
        {ResourceCommand<Text>(ResourceType::World, 1234).ResourceName(), "Prefabs/Worlds/World1234"},
        {ResourceCommand<Text>(ResourceType::None).ResourceName(), ""},
        {ResourceCommand<Text>(static_cast<ResourceType>(9), 1).ResourceName(), ""},
        {ResourceCommand<Text>("Plain/Name").ResourceName(), "Plain/Name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, c.expected);
    // A kind whose format needs a number it is not given.
    EXPECT_THROW((void)ResourceCommand<Text>(ResourceType::World), QN::FormatError);
}

class AddressablesLoaderTest : public ::testing::Test
{
protected:
    // A loader of its own for each test, apart from the shared Instance(), so the maps start
    // empty.
    AddressablesLoader loader;
    AddressableFrames frames{Catalog};

    // For loads that should succeed. Result() rethrows the error of a failed load, so tests that
    // expect a failure step the frames themselves.
    std::shared_ptr<Text> Await(Task& task)
    {
        EXPECT_TRUE(frames.StepUntil([&] { return task.IsCompleted(); }));
        return task.Result();
    }
};

TEST_F(AddressablesLoaderTest, EmptyLoaderListsTwoHeadingsWithOneEmptyLineBetween)
{
    // The headings appear even with nothing to list, so the exact text doubles as a check that
    // both maps are empty.
    EXPECT_EQ(loader.GetDebugLogs(), "[LoadedData]\n\n[ReferenceCount]\n");
}

TEST_F(AddressablesLoaderTest, CountsLoadsAndFreesOnTheLastRelease)
{
    auto* owner = Engine::GameObject::Create("Owner");
    // The two overloads differ in what ends the load early: the first ties it to a game object,
    // the second is given an empty argument instead. Both count against the same address.
    Task first = loader.LoadAsset<Text>(owner, World);
    Task second = loader.LoadAsset<Text>(World, {});
    EXPECT_FALSE(first.IsCompleted()); // finishes on a later frame
    auto a = Await(first);
    auto b = Await(second);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Text(), "world twelve");
    EXPECT_EQ(loader.ReferenceCount(World), 2);
    // Two loads of one address give one line under the data heading and a count of 2 under the
    // other.
    EXPECT_EQ(loader.GetDebugLogs(), "[LoadedData]\n" + World + "\n\n[ReferenceCount]\n" + World + " : 2\n");

    // The count goes from 2 to 1 and the asset stays loaded. The next release takes it to 0 and
    // frees it.
    loader.Release(World);
    EXPECT_TRUE(loader.IsLoaded(World));
    EXPECT_EQ(loader.ReferenceCount(World), 1);
    loader.Release(World);
    EXPECT_FALSE(loader.IsLoaded(World));
    EXPECT_EQ(loader.ReferenceCount(World), 0);                // the counter stays at 0
    EXPECT_EQ(Engine::Addressables::ReferenceCount(World), 0); // every request handed back
    EXPECT_EQ(loader.GetDebugLogs(), "[LoadedData]\n\n[ReferenceCount]\n" + World + " : 0\n");

    loader.Release("Never/Loaded"); // no counter: nothing happens
    // An address never loaded has no counter at all, which is told apart from a counter that has
    // come down to 0.
    EXPECT_EQ(loader.ReferenceCount("Never/Loaded"), std::nullopt);
}

TEST_F(AddressablesLoaderTest, ForcedReleaseFreesAndKeepsTheCounter)
{
    Task a = loader.LoadAsset<Text>(World, {});
    Task b = loader.LoadAsset<Text>(World, {});
    Await(a);
    Await(b);
    // The flag frees the asset although the count is 2. The loader's own counter is left at 2,
    // while both requests are handed back to the engine, whose count drops to 0.
    loader.Release(World, true);
    EXPECT_FALSE(loader.IsLoaded(World));
    EXPECT_EQ(loader.ReferenceCount(World), 2);
    EXPECT_EQ(Engine::Addressables::ReferenceCount(World), 0);
}

TEST_F(AddressablesLoaderTest, ReleaseAllEmptiesBothMaps)
{
    Task a = loader.LoadAsset<Text>(World, {});
    Task b = loader.LoadAsset<Text>(Worker, {});
    Await(a);
    Await(b);
    loader.ReleaseAll();
    // Unlike single releases, which leave a line such as " : 0" behind, this removes the counters
    // as well.
    EXPECT_EQ(loader.GetDebugLogs(), "[LoadedData]\n\n[ReferenceCount]\n");
    EXPECT_EQ(Engine::Addressables::ReferenceCount(World), 0);
    EXPECT_EQ(Engine::Addressables::ReferenceCount(Worker), 0);
}

TEST_F(AddressablesLoaderTest, FailedAndCancelledLoadsTakeNoReference)
{
    Task missing = loader.LoadAsset<Text>("Missing/File", {});
    // Stepped directly and not through Await, which would call Result() and throw here.
    ASSERT_TRUE(frames.StepUntil([&] { return missing.IsCompleted(); }));
    EXPECT_TRUE(missing.IsFaulted());
    EXPECT_THROW(missing.Result(), AddressableLoadError);

    auto* owner = Engine::GameObject::Create("Owner");
    Task cancelled = loader.LoadAsset<Text>(owner, World);
    // The owner is destroyed before any frame has run, so the load is still pending and gets
    // cancelled.
    Engine::DestroyImmediate(owner);
    // Thirty frames give a load that was wrongly kept alive the chance to finish and show up in
    // the counts.
    frames.Step(30);
    EXPECT_TRUE(cancelled.IsCanceled());
    // There is not even a counter at 0: an entry is made only when a load succeeds.
    EXPECT_EQ(loader.GetDebugLogs(), "[LoadedData]\n\n[ReferenceCount]\n");
    EXPECT_EQ(Engine::Addressables::ReferenceCount(World), 0);
}

TEST_F(AddressablesLoaderTest, ResourceCommandLoadsAndReleasesThroughTheLoader)
{
    // The command goes through this shared instance and not through the fixture's loader, so the
    // counts have to be read here.
    AddressablesLoader& shared = *AddressablesLoader::Instance();
    auto* owner = Engine::GameObject::Create("Owner");
    ResourceCommand<Text> command(ResourceType::Worker, 7);
    Task load = command.Load(owner);
    ASSERT_TRUE(frames.StepUntil([&] { return load.IsCompleted(); }));
    EXPECT_EQ(load.Result()->Text(), "worker seven");
    EXPECT_EQ(shared.ReferenceCount(Worker), 1);
    command.Release();
    EXPECT_FALSE(shared.IsLoaded(Worker));
    // The shared loader outlives this test, so the counter that Release left behind is cleared for
    // whatever runs next.
    shared.ReleaseAll();
}

TEST(AddressableAssetManagerTest, EmitsOnceAndCompletesOrFailsWithTheLogLine)
{
    AddressableFrames frames(Catalog);
    // Created before the loads, so that the line logged by the failing one is captured.
    LogCapture log;
    std::vector<std::string> values;
    bool completed = false;
    std::optional<std::string> failure;
    auto stream = AddressableAssetManager::LoadAsObservable<Text>(World);
    stream.Subscribe([&](const std::shared_ptr<Text>& t) { values.push_back(t->Text()); },
                     [&] { completed = true; });
    EXPECT_TRUE(values.empty()); // a later frame
    ASSERT_TRUE(frames.StepUntil([&] { return completed; }));
    // Exactly one value, so a repeated emission would fail here as well as a wrong text.
    EXPECT_EQ(values, std::vector<std::string>{"world twelve"});

    AddressableAssetManager::LoadAsObservable<Text>("Missing/File")
        .Subscribe([](const std::shared_ptr<Text>&) {},
                   [&](std::exception_ptr e)
                   {
                       // The type inside an exception_ptr can be read only by throwing it again.
                       // Catching AddressableLoadError alone also checks that the failure has that
                       // type.
                       try
                       {
                           std::rethrow_exception(e);
                       }
                       catch (const AddressableLoadError& error)
                       {
                           failure = error.Address();
                       }
                   });
    ASSERT_TRUE(frames.StepUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(*failure, "Missing/File");
    // The failure is logged once, with the address in the line, in addition to reaching the error
    // callback.
    EXPECT_EQ(log.Count("AddressablesLoadに失敗しました。 path = Missing/File"), 1);

    // A subscription disposed before its load finishes never reports.
    bool late = false;
    auto subscription = AddressableAssetManager::LoadAsObservable<Text>(Worker).Subscribe(
        [&](const std::shared_ptr<Text>&) { late = true; });
    // Disposed before a frame is stepped, so the load cannot have finished yet.
    subscription.Dispose();
    // Waits well past the point where the load could have reported, since a callback that should
    // not come can only be shown by giving it time.
    frames.Step(60);
    EXPECT_FALSE(late);
}

} // namespace
