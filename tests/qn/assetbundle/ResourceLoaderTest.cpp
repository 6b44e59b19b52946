// Resource loader combinators over fake sources whose loads finish when the
// test says, and the bundle-based sources over the sample bundles.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/bundle/RawAssets.h"
#include "qn/assetbundle/resources/ResourceLoader.h"
#include "qn/assetbundle/resources/ResourceLoaderFromAssetBundle.h"
#include "qn/assetbundle/resources/ResourcesDirLoader.h"
#include "tests/qn/assetbundle/ContentFolder.h"
#include "tests/qn/assetbundle/LoaderFixture.h"

namespace
{

using namespace AssetBundleTest;
using AB::DisposableResource;
using AB::ResourceLoader;
using AB::ResourcePtr;
using Engine::Rx::Subject;
using ::testing::ElementsAre;

// A source of string resources: each load is pending until Finish(name) and
// counts loads and releases per name.
struct FakeSource
{
    // Only the asynchronous callback adds to loads; the synchronous one goes straight to Make. A
    // test can therefore tell which form a loader used. releases grows when the disposable of a
    // made resource runs.
    std::map<std::string, int> loads, releases;
    // One entry per unfinished asynchronous load, in request order. Two loads of one name make two
    // entries with separate subjects.
    std::vector<std::pair<std::string, std::shared_ptr<Subject<ResourcePtr<std::string>>>>> pending;

    // Both callbacks capture this, as do the disposables from Make, so the FakeSource must outlive
    // the loader and any resource that may still be disposed. The tests declare the source first
    // for that reason.
    AB::ResourceLoaderPtr<std::string> Loader()
    {
        return ResourceLoader::Create<std::string>(
            [this](const std::string& name)
            {
                ++loads[name];
                auto subject = std::make_shared<Subject<ResourcePtr<std::string>>>();
                pending.emplace_back(name, subject);
                return subject->AsObservable();
            },
            [this](const std::string& name) { return Make(name); });
    }
    // Each call makes a separate resource with its own disposable, so two resources named "a" can
    // bring releases["a"] to 2. The name "missing" stands for a load that finds nothing and yields
    // null.
    ResourcePtr<std::string> Make(const std::string& name)
    {
        if (name == "missing")
            return nullptr;
        return DisposableResource::Create<std::string>(
            Engine::Rx::Disposable::Create([this, name] { ++releases[name]; }), "value of " + name);
    }
    // Finishes the pending loads of `name`, oldest first.
    void Finish(const std::string& name)
    {
        // Works on a copy because OnNext runs subscriber code, which may start another load and
        // append to pending. The copy keeps the iteration valid and the subjects alive after the
        // erase, and a load started meanwhile stays pending for a later Finish.
        auto taken = pending;
        std::erase_if(pending, [&](const auto& p) { return p.first == name; });
        for (auto& [n, subject] : taken)
            if (n == name)
            {
                // The value has to go out before the completion, since a completed stream delivers
                // nothing more.
                subject->OnNext(Make(n));
                subject->OnCompleted();
            }
    }
};

// Returns what has arrived by the end of Subscribe, which is null for a load still pending. The
// subscription fills the target later, so the pointer must stay valid until the load finishes.
template <class T> ResourcePtr<T> Take(Engine::Rx::Observable<ResourcePtr<T>> stream, ResourcePtr<T>* into)
{
    stream.Subscribe([into](const ResourcePtr<T>& r) { *into = r; });
    return *into;
}

TEST(RefCountLoaderTest, OneLoadWhileHeldAndReleasedWithTheLastHandle)
{
    FakeSource source;
    auto loader = ResourceLoader::ToRefCountLoader(source.Loader());
    ResourcePtr<std::string> first, second, third;
    Take(loader->LoadAsync("a"), &first);
    source.Finish("a");
    ASSERT_TRUE(first);
    Take(loader->LoadAsync("a"), &second);
    ASSERT_TRUE(second); // a handle of the held resource, at once
    EXPECT_EQ(second->Value(), "value of a");
    EXPECT_EQ(source.loads["a"], 1);
    // Two handles share one source resource here: disposing the first leaves releases at 0,
    // disposing the second brings it to 1.
    first->Dispose();
    EXPECT_EQ(source.releases["a"], 0);
    second->Dispose();
    EXPECT_EQ(source.releases["a"], 1);
    EXPECT_FALSE(loader->IsHeld("a"));
    // This load is never finished, so third stays null; reaching the source a second time is all
    // that is checked.
    Take(loader->LoadAsync("a"), &third);
    EXPECT_EQ(source.loads["a"], 2); // loads again
}

TEST(RefCountLoaderTest, ConcurrentLoadsKeepTheFirstAndDisposeTheSecond)
{
    FakeSource source;
    auto loader = ResourceLoader::ToRefCountLoader(source.Loader());
    ResourcePtr<std::string> first, second;
    Take(loader->LoadAsync("a"), &first);
    // Nothing is held yet while the first load is pending, so this request also reaches the source
    // and loads["a"] becomes 2. Finish then completes both, oldest first, which decides whose
    // result is kept.
    Take(loader->LoadAsync("a"), &second);
    source.Finish("a");
    EXPECT_EQ(source.loads["a"], 2);
    EXPECT_EQ(source.releases["a"], 1); // the second result went at once
    first->Dispose();
    EXPECT_EQ(source.releases["a"], 1); // the second caller still holds a handle of the first
    second->Dispose();
    // The total is 2 because the source made two resources: the surplus one released on arrival
    // and the kept one released with its last handle.
    EXPECT_EQ(source.releases["a"], 2);
}

TEST(RefCountLoaderTest, UnloadAllWithHeldHandlesReleasesEverythingOnce)
{
    FakeSource source;
    auto loader = ResourceLoader::ToRefCountLoader(source.Loader());
    auto a = loader->Load("a");
    auto b = loader->Load("b");
    // A second handle of the resource already held for "a", so UnloadAll must release "a" once and
    // not once per handle.
    auto a2 = loader->Load("a");
    EXPECT_EQ(source.loads.size(), 0u); // synchronous loads do not use the async form
    loader->UnloadAll();
    EXPECT_EQ(source.releases["a"], 1);
    EXPECT_EQ(source.releases["b"], 1);
    // These handles outlive their resources. Disposing them after UnloadAll must leave the release
    // counts at 1.
    a->Dispose();
    a2->Dispose();
    b->Dispose();
    EXPECT_EQ(source.releases["a"], 1);
    EXPECT_EQ(source.releases["b"], 1);
    EXPECT_EQ(loader->Load("missing"), nullptr);
    EXPECT_THROW(ResourceLoader::ToRefCountLoader<std::string>(nullptr), std::invalid_argument);
}

TEST(RefCountLoaderTest, BatchLoadsOnlyWhatIsNotHeldAndKeepsPositions)
{
    FakeSource source;
    auto loader = ResourceLoader::ToRefCountLoader(source.Loader());
    ResourcePtr<std::string> held;
    Take(loader->LoadAsync("a"), &held);
    source.Finish("a");
    std::vector<ResourcePtr<std::string>> batch;
    // "a" is already held, so only "b" goes to the source and finishing "b" alone completes the
    // batch. Both "a" positions get a handle of their own.
    loader->LoadAsync(std::vector<std::string>{"a", "b", "a"}).Subscribe([&](const auto& r) { batch = r; });
    source.Finish("b");
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(source.loads["a"], 1);
    EXPECT_EQ(source.loads["b"], 1);
    EXPECT_EQ(batch[0]->Value(), "value of a");
    EXPECT_EQ(batch[1]->Value(), "value of b");
    EXPECT_EQ(batch[2]->Value(), "value of a");
    // "a" now has three handles: held, batch[0] and batch[2]. The release comes only with the
    // third disposal, so a repeated name in one batch counts each time.
    held->Dispose();
    batch[0]->Dispose();
    EXPECT_EQ(source.releases["a"], 0);
    batch[2]->Dispose();
    EXPECT_EQ(source.releases["a"], 1);
}

TEST(CachedResourceLoaderTest, FirstRequesterOwnsAndBorrowersChangeNothing)
{
    FakeSource source;
    auto loader = ResourceLoader::ToCacheLoader(source.Loader());
    ResourcePtr<std::string> owner, borrowed;
    Take(loader->LoadAsync("a"), &owner);
    source.Finish("a");
    ASSERT_TRUE(owner);
    Take(loader->LoadAsync("a"), &borrowed);
    ASSERT_TRUE(borrowed);
    EXPECT_EQ(borrowed->Value(), "value of a");
    // Disposing a borrowed resource must neither drop the cache entry nor release the source's
    // resource; only the owner's disposal below does both.
    borrowed->Dispose();
    EXPECT_EQ(loader->CachedCount(), 1u);
    EXPECT_EQ(source.releases["a"], 0);
    owner->Dispose();
    EXPECT_EQ(loader->CachedCount(), 0u);
    EXPECT_EQ(source.releases["a"], 1);
    // An empty name is a caller error and throws, while a name that is not found gives null and
    // leaves no cache entry behind.
    EXPECT_THROW(loader->Load(""), std::invalid_argument);
    EXPECT_EQ(loader->Load("missing"), nullptr);
    EXPECT_EQ(loader->CachedCount(), 0u);

    auto kept = loader->Load("b");
    loader->UnloadAll(); // forgets; the owner's later disposal finds the name gone
    kept->Dispose();
    EXPECT_EQ(source.releases["b"], 0);
}

TEST(IfThenElseLoaderTest, BatchAlternatingBranchesKeepsInputOrder)
{
    FakeSource left, right;
    // Names starting with "l" go to the left source, the others to the right, so the input below
    // switches branch at every position.
    auto loader = ResourceLoader::If<std::string>([](const std::string& n) { return n.starts_with("l"); },
                                                  left.Loader(), right.Loader());
    std::vector<ResourcePtr<std::string>> batch;
    ResourceLoader::LoadAsync<std::string>(loader, {"l1", "r1", "l2", "r2"})
        .Subscribe([&](const auto& r) { batch = r; });
    // The loads finish as r2, r1, l2, l1, so a batch built in order of arrival would fail the
    // position checks below.
    right.Finish("r2");
    right.Finish("r1");
    left.Finish("l2");
    // The right branch is complete by now, but l1 is still pending: the batch emits once, when
    // every load is done, and never in part.
    EXPECT_TRUE(batch.empty());
    left.Finish("l1");
    ASSERT_EQ(batch.size(), 4u);
    EXPECT_EQ(batch[0]->Value(), "value of l1");
    EXPECT_EQ(batch[1]->Value(), "value of r1");
    EXPECT_EQ(batch[2]->Value(), "value of l2");
    EXPECT_EQ(batch[3]->Value(), "value of r2");
}

TEST(ResourceLoaderTest, SyncOnlyLoaderEmitsItsResultOnceAlsoWhenNone)
{
    FakeSource source;
    // With only a synchronous function given, LoadAsync has to wrap its result in a stream. A null
    // result is still emitted as one element before the completion, so a subscriber can tell
    // "none" from "not finished".
    auto loader = ResourceLoader::Create<std::string>([&](const std::string& n) { return source.Make(n); });
    std::vector<ResourcePtr<std::string>> seen;
    bool completed = false;
    loader->LoadAsync("missing").Subscribe([&](const auto& r) { seen.push_back(r); },
                                           [&] { completed = true; });
    EXPECT_THAT(seen, ElementsAre(nullptr));
    EXPECT_TRUE(completed);
}

// Adds nothing to LoaderFixture; it gives these tests a suite name of their own.
class BundleResourceLoaderTest : public LoaderFixture
{
};

TEST_F(BundleResourceLoaderTest, AssetLoaderSourceHandlesOwnOneHoldEach)
{
    ASSERT_TRUE(Initialize());
    auto loader = ResourceLoader::CreateFromAssetLoader<Engine::TextAsset>("ui/title", false);
    ResourcePtr<std::shared_ptr<Engine::TextAsset>> a, b;
    loader->LoadAsync("title").Subscribe([&](const auto& r) { a = r; });
    // The second load of the same asset takes another hold on the bundle record, so the count
    // reaches 2 and each disposal below gives back exactly one.
    loader->LoadAsync("title").Subscribe([&](const auto& r) { b = r; });
    ASSERT_TRUE(Pump([&] { return a && b; }));
    EXPECT_EQ(a->Value()->Text(), "PUSH TO START\n");
    EXPECT_EQ(Record("ui/title")->ReferenceCount(), 2);
    a->Dispose();
    EXPECT_EQ(Record("ui/title")->ReferenceCount(), 1);
    b->Dispose();
    // The record leaves the loader's list with the last hold, so the lookup gives null instead of
    // a record with count 0.
    EXPECT_EQ(Record("ui/title"), nullptr);
    EXPECT_EQ(loader->Load("title"), nullptr); // no synchronous bundle loads

    // The batch form loads with auto-unload: its handles hold nothing and release nothing.
    std::vector<ResourcePtr<std::shared_ptr<Engine::TextAsset>>> batch;
    ResourceLoader::LoadAsync<std::shared_ptr<Engine::TextAsset>>(loader, {"title", "nothing"})
        .Subscribe([&](const auto& r) { batch = r; });
    ASSERT_TRUE(Pump([&] { return !batch.empty(); }));
    EXPECT_TRUE(batch[0]);
    // An asset that is not found leaves null at its own position and does not fail the rest of the
    // batch.
    EXPECT_FALSE(batch[1]);
    EXPECT_EQ(Record("ui/title"), nullptr);
    // The record is already gone at this point, so this disposal has no hold to give back.
    batch[0]->Dispose();
}

TEST_F(BundleResourceLoaderTest, SingleAssetSourceJoinsRootAndNameWithOneSlash)
{
    ASSERT_TRUE(Initialize());
    // The root ends in a slash and the name below begins with one; the joined path must be
    // "shared/fonts", not "shared//fonts". The record is looked up under that same path further
    // down.
    AB::ResourceLoaderFromSingleAsset<Engine::TextAsset> loader(std::string("shared/"), true);
    EXPECT_EQ(loader.BundlePath("/fonts"), "shared/fonts");
    ResourcePtr<std::shared_ptr<Engine::TextAsset>> fonts;
    loader.LoadAsync("/fonts").Subscribe([&](const auto& r) { fonts = r; });
    ASSERT_TRUE(Pump([&] { return fonts != nullptr; }));
    EXPECT_EQ(fonts->Value()->Text(), "Quorl Sans 12pt\n");
    ASSERT_NE(Record("shared/fonts"), nullptr);
    fonts->Dispose();
    EXPECT_EQ(Record("shared/fonts"), nullptr);
}

TEST_F(BundleResourceLoaderTest, DirectoryAndLoadedBundleSources)
{
    // The content folder is shared state, so it is set back below once the last directory load has
    // delivered.
    SetContentFolder(std::filesystem::path(QUORL_TEST_DATA_DIR) / "assetbundle");
    AB::ResourcesDirLoader<Engine::TextAsset> dir("shared");
    auto colors = dir.Load("colors");
    ASSERT_TRUE(colors);
    EXPECT_EQ(colors->Value()->Text(), "plain colors\n");
    colors->Dispose();
    // The handle still gives access to its value after disposal, but the asset behind it is
    // destroyed.
    EXPECT_TRUE(colors->Value()->IsDestroyed());
    // Without a directory, names are taken relative to the content folder itself, hence the longer
    // name below.
    AB::ResourcesDirLoader<Engine::TextAsset> root;
    EXPECT_TRUE(root.Load("shared/fonts"));
    // A name that climbs out of the folder gives null like a missing one, whereas an absent
    // directory value throws in the constructor.
    EXPECT_FALSE(root.Load("../escape"));
    EXPECT_THROW((void)AB::ResourcesDirLoader<Engine::TextAsset>(std::nullopt), std::invalid_argument);
    ResourcePtr<std::shared_ptr<Engine::TextAsset>> later;
    root.LoadAsync("shared/fonts").Subscribe([&](const auto& r) { later = r; });
    // The asynchronous form must not deliver during Subscribe; the result comes only while
    // pumping.
    EXPECT_FALSE(later);
    ASSERT_TRUE(Pump([&] { return later != nullptr; }));
    SetContentFolder(QUORL_CONTENT_DIR);

    const auto file = built.Bundles.at(1).File; // shared/fonts
    auto bundle = Engine::AssetBundle::LoadFromFile(file).Bundle;
    ASSERT_TRUE(bundle);
    AB::ResourceLoaderFromAssetBundle<Engine::TextAsset> fromBundle(bundle);
    auto present = fromBundle.Load("fonts");
    auto absent = fromBundle.Load("nope");
    ASSERT_TRUE(present && absent); // an absent asset is a resource with an empty value
    EXPECT_TRUE(present->Value());
    // The resource itself is not null here, unlike with the other sources, so a caller has to test
    // Value() as well.
    EXPECT_FALSE(absent->Value());
}

} // namespace
