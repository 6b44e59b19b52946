// The loader against the loopback asset server: dependency order, shared
// records, unloading mid-transfer, the retry decision, stalls and slow
// transfers, failure kinds, the versioned cache and download progress.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/bundle/RawAssets.h"
#include "tests/qn/assetbundle/LoaderFixture.h"

namespace
{

using namespace AssetBundleTest;
using Engine::TextAsset;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Adds two helpers to the fixture: the bundle requests the server saw, and a load of one text
// whose outcome can be polled from a pump.
class LoaderTest : public LoaderFixture
{
protected:
    // Cuts the common prefix, so "/bundles/1.0/Linux/ui/title" becomes "ui/title". Manifest
    // requests are left out; order and repeats are kept, so a bundle fetched twice shows up twice.
    std::vector<std::string> BundleRequestsInOrder() const
    {
        std::vector<std::string> paths;
        for (const auto& r : server.Requests())
            if (r.Path != ManifestPath())
                paths.push_back(r.Path.substr(BundlePath("").size()));
        return paths;
    }
    // A load of ui/title's "title" text with the outcome captured.
    struct Outcome
    {
        std::shared_ptr<TextAsset> asset;
        std::optional<AB::ErrorType> error;
        // Either result ends the wait, so a test has to check which of the two it got.
        bool Done() const { return asset || error; }
    };
    std::shared_ptr<Outcome> LoadTitle(AB::RetryHandlingDelegate retry = {})
    {
        // Both callbacks share ownership of the outcome, so a late one can still write to it after
        // the test has let go of its pointer.
        auto outcome = std::make_shared<Outcome>();
        // The false turns auto-unload off: the bundle keeps the hold of this load until
        // UnloadAsset is called or the loader is released.
        AB::AssetLoader::LoadAsObservable<TextAsset>("ui/title", "title", false, retry)
            .Subscribe([outcome](const std::shared_ptr<TextAsset>& a) { outcome->asset = a; },
                       [outcome](std::exception_ptr e)
                       {
                           const auto* bundleError = Engine::Rx::ErrorAs<AB::AssetBundleException>(e);
                           // An exception of another type is stored as None. Done still turns
                           // true, and the test fails on the kind instead of pumping to the frame
                           // limit.
                           outcome->error = bundleError ? bundleError->ErrorType() : AB::ErrorType::None;
                       });
        return outcome;
    }
};

TEST_F(LoaderTest, DependenciesLoadFirstOneAtATimeAndTheAssetArrives)
{
    ASSERT_TRUE(Initialize());
    auto outcome = LoadTitle();
    ASSERT_TRUE(Pump([&] { return outcome->Done(); }));
    ASSERT_TRUE(outcome->asset) << "error " << static_cast<int>(outcome->error.value_or(AB::ErrorType::None));
    EXPECT_EQ(outcome->asset->Text(), "PUSH TO START\n");
    // shared/colors depends on shared/fonts as well, so fonts goes first. It is requested once
    // although two bundles need it.
    EXPECT_THAT(BundleRequestsInOrder(), ElementsAre("shared/fonts", "shared/colors", "ui/title"));
    EXPECT_THAT(AB::AssetBundleLog::Output(), HasSubstr("Load Succeeded: shared/fonts"));
    // Each dependency is held once by ui/title, which is held by the load (no auto-unload).
    EXPECT_EQ(Record("ui/title")->ReferenceCount(), 1);
    EXPECT_EQ(Record("shared/fonts")->ReferenceCount(), 2); // by ui/title and by shared/colors
    // Dropping the only hold on ui/title has to pass down the chain: shared/fonts loses the holds
    // of both ui/title and shared/colors, and the list ends up empty.
    AB::AssetLoader::UnloadAsset("ui/title");
    EXPECT_TRUE(AB::AssetLoader::CachedAssetList()->empty());
}

TEST_F(LoaderTest, LoadsBeforeTheManifestWaitAndNeverCallBackEarly)
{
    auto outcome = LoadTitle(); // before Initialize: a deferred action
    Frames(3);
    EXPECT_FALSE(outcome->Done());
    // A load that still waits for the manifest already counts as loading.
    EXPECT_TRUE(AB::AssetLoader::IsLoading());
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(Pump([&] { return outcome->Done(); }));
    EXPECT_TRUE(outcome->asset);
    // Already loaded: a deferred load still answers on a later frame, not in the call.
    auto again = LoadTitle();
    EXPECT_FALSE(again->Done());
    ASSERT_TRUE(Pump([&] { return again->Done(); }));
    EXPECT_TRUE(again->asset);
    // One hold per load: the first was not unloaded, so the second makes it 2.
    EXPECT_EQ(Record("ui/title")->ReferenceCount(), 2);
    // Initialize again: at once, without a second manifest request.
    bool ready = false;
    AB::AssetLoader::Initialize([&] { ready = true; });
    EXPECT_TRUE(ready);
    // Covers the whole test, with two Initialize calls and one manifest request.
    EXPECT_EQ(server.RequestCount(ManifestPath()), 1u);
}

TEST_F(LoaderTest, TwoRequestsShareOneRecordAndBothAreServed)
{
    ASSERT_TRUE(Initialize());
    auto first = LoadTitle();
    auto second = LoadTitle();
    // Waits for the record, not for the assets. Both loads must have put their hold on it by the
    // first frame in which it is seen.
    ASSERT_TRUE(Pump([&] { return Record("ui/title") != nullptr; }));
    EXPECT_EQ(Record("ui/title")->ReferenceCount(), 2);
    ASSERT_TRUE(Pump([&] { return first->Done() && second->Done(); }));
    EXPECT_EQ(first->asset, second->asset); // the same object out of the same bundle
    // Two loads, but one transfer.
    EXPECT_EQ(server.RequestCount(BundlePath("ui/title")), 1u);
}

TEST_F(LoaderTest, UnloadWhileTransferringDropsTheRecordAndTheLateBundle)
{
    // Stretches the transfer over many pauses, so the unload below can fall in the middle of it.
    server.Slow(BundlePath("ui/title"), 64, std::chrono::milliseconds(15));
    ASSERT_TRUE(Initialize());
    auto outcome = LoadTitle();
    // The record alone is not enough, since it may still be queued. IsStartLoading makes sure that
    // a transfer has begun before the unload.
    ASSERT_TRUE(Pump([&] { return Record("ui/title") && Record("ui/title")->IsStartLoading(); }));
    AB::AssetLoader::UnloadAsset("ui/title");
    EXPECT_EQ(Record("ui/title"), nullptr);
    // The unload does not cut the transfer off. It runs to its end and logs success, which marks
    // the moment from which a wrong callback could arrive.
    ASSERT_TRUE(Pump(
        [&] { return AB::AssetBundleLog::Output().find("Load Succeeded: ui/title") != std::string::npos; }));
    Frames(3);
    EXPECT_FALSE(outcome->Done()); // no callback for a released record
    EXPECT_TRUE(AB::AssetLoader::CachedAssetList()->empty());
}

TEST_F(LoaderTest, RetryDecisionTransfersTheSameBundleAgain)
{
    server.Fail(BundlePath("ui/title"), 500);
    ASSERT_TRUE(Initialize());
    int decisions = 0;
    // The actions after the exception come in the order retry, critical, ignore. This handler uses
    // only the first and leaves the others unnamed.
    auto outcome = LoadTitle(
        [&](const AB::AssetBundleException& e, AB::Action retry, AB::Action, AB::Action)
        {
            EXPECT_EQ(e.ErrorType(), AB::ErrorType::Null); // an error status yields no bundle
            ++decisions;
            // The failure is lifted before the retry. Left in place, it would make the second
            // transfer fail too and bring up another decision.
            server.ClearBehaviour(BundlePath("ui/title"));
            retry();
        });
    ASSERT_TRUE(Pump([&] { return outcome->Done(); }));
    EXPECT_TRUE(outcome->asset);
    EXPECT_EQ(decisions, 1);
    // One failed transfer and one good one; the retry repeats this bundle and goes to the server
    // again.
    EXPECT_EQ(server.RequestCount(BundlePath("ui/title")), 2u);
}

TEST_F(LoaderTest, IgnoreTellsTheWaitersAndTheQueueGoesOn)
{
    // Fails the second of the three bundles: shared/fonts has loaded by then, and ui/title is
    // still to come.
    server.Fail(BundlePath("shared/colors"), 404);
    ASSERT_TRUE(Initialize());
    std::vector<AB::ErrorType> seen;
    auto retry = [&](const AB::AssetBundleException& e, AB::Action, AB::Action, AB::Action ignore)
    {
        seen.push_back(e.ErrorType());
        ignore();
    };
    auto outcome = LoadTitle(retry);
    ASSERT_TRUE(Pump([&] { return outcome->Done(); }));
    // The load named ui/title, yet it receives the error of its dependency, because ui/title
    // cannot be used without it.
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(*outcome->error, AB::ErrorType::Null);
    // One entry means one decision: ignoring shared/colors does not bring up a second question for
    // ui/title, which depends on it.
    EXPECT_THAT(seen, ElementsAre(AB::ErrorType::Null));
    EXPECT_EQ(Record("shared/colors"), nullptr);
    EXPECT_THAT(AB::AssetBundleLog::Output(), HasSubstr("Ignore: shared/colors"));
    // The queue was not left paused: a later request of another bundle loads.
    bool fonts = false;
    AB::AssetLoader::LoadAsObservable<TextAsset>("shared/fonts", "fonts")
        .Subscribe([&](auto) { fonts = true; });
    EXPECT_TRUE(Pump([&] { return fonts; }));
}

TEST_F(LoaderTest, CriticalTellsTheWaitersAndReleasesTheLoader)
{
    server.Fail(BundlePath("shared/fonts"), 500);
    ASSERT_TRUE(Initialize());
    // Registered with the loader instead of being passed along with a load, so LoadTitle can be
    // called without a delegate below.
    AB::AssetLoader::AddRetryHandlingEvent(
        [](const AB::AssetBundleException&, AB::Action, AB::Action critical, AB::Action) { critical(); });
    auto outcome = LoadTitle();
    ASSERT_TRUE(Pump([&] { return outcome->Done(); }));
    EXPECT_EQ(outcome->error, AB::ErrorType::Null);
    // The list is null here, not empty. An idle loader gives an empty list, so the two states can
    // be told apart.
    EXPECT_EQ(AB::AssetLoader::CachedAssetList(), nullptr); // the loader is gone
    EXPECT_THAT(AB::AssetBundleLog::Output(), HasSubstr("Error: shared/fonts"));
    // A new loader needs a new Initialize; loads wait for it.
    server.ClearBehaviour(BundlePath("shared/fonts"));
    // Takes the critical handler out, so that it plays no part in the second round.
    AB::AssetLoader::ClearRetryHandlingEvents();
    // This load is made before the new Initialize and has to survive until the manifest is there,
    // as with the very first loader.
    auto later = LoadTitle();
    Frames(3);
    EXPECT_FALSE(later->Done());
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(Pump([&] { return later->Done(); }));
    EXPECT_TRUE(later->asset);
}

TEST_F(LoaderTest, NoRetryDecisionAnywhereIsAnIgnoreWithOneLogLine)
{
    server.Fail(BundlePath("shared/fonts"), 500);
    ASSERT_TRUE(Initialize());
    // Neither a delegate passed with the load nor a registered handler exists here, so the loader
    // has to decide by itself. The waiter must still get its error.
    auto outcome = LoadTitle();
    ASSERT_TRUE(Pump([&] { return outcome->Done(); }));
    EXPECT_EQ(outcome->error, AB::ErrorType::Null);
    const std::string log = AB::AssetBundleLog::Output();
    EXPECT_THAT(log, HasSubstr("No retry decision for a failed load (Null): ignored"));
    // A stored exception would mean that the loader is still held up by the failure.
    EXPECT_EQ(AB::AssetLoader::Exception(), std::nullopt); // not paused
}

TEST_F(LoaderTest, StallEndsAsTimeoutWhileASlowMovingTransferSucceeds)
{
    // Shortens the limit from the default 0.5 to 0.3 seconds. It comes before Initialize because
    // UseConfig releases the loader.
    UseConfig(AB::LoadType::Network, 0.3f);
    // The server goes quiet on this bundle, so only the loader's own limit can end the transfer.
    server.Stall(BundlePath("shared/fonts"));
    ASSERT_TRUE(Initialize());
    std::vector<AB::ErrorType> kinds;
    auto ignore = [&](const AB::AssetBundleException& e, AB::Action, AB::Action, AB::Action i)
    {
        kinds.push_back(e.ErrorType());
        i();
    };
    bool failed = false;
    AB::AssetLoader::LoadAsObservable<TextAsset>("shared/fonts", "fonts", false, ignore)
        .Subscribe([](auto) {}, [&](std::exception_ptr) { failed = true; });
    ASSERT_TRUE(Pump([&] { return failed; }));
    EXPECT_THAT(kinds, ElementsAre(AB::ErrorType::Timeout));

    // Chunks every 40 ms over roughly half a second: longer than the stall limit, never quiet for it.
    server.Slow(BundlePath("shared/fonts"), 24, std::chrono::milliseconds(40));
    std::shared_ptr<TextAsset> fonts;
    AB::AssetLoader::LoadAsObservable<TextAsset>("shared/fonts", "fonts", false, ignore)
        .Subscribe([&](const std::shared_ptr<TextAsset>& a) { fonts = a; }, [](std::exception_ptr) {});
    // The second condition ends the pump on a new failure, instead of running to the frame limit
    // for an asset that will not come.
    ASSERT_TRUE(Pump([&] { return fonts != nullptr || kinds.size() > 1; }));
    EXPECT_TRUE(fonts);
    // Still the single entry of the first half: the slow transfer added no failure.
    EXPECT_THAT(kinds, ElementsAre(AB::ErrorType::Timeout));
}

TEST_F(LoaderTest, FailureKindsFollowReachability)
{
    ASSERT_TRUE(Initialize());
    // The load below names ui/title, but shared/fonts is its first dependency, so the failure is
    // met there.
    server.Drop(BundlePath("shared/fonts"), 10);
    std::vector<AB::ErrorType> kinds;
    AB::AssetLoader::AddRetryHandlingEvent(
        [&](const AB::AssetBundleException& e, AB::Action retry, AB::Action, AB::Action ignore)
        {
            // The size after the push is the number of the attempt: 1 goes offline and retries, 2
            // ignores, which ends the load with an error.
            kinds.push_back(e.ErrorType());
            if (kinds.size() == 1)
            {
                // The drop stays in place for the retry, so reachability is all that changes
                // between the failures: NotFound while reachable, NotConnected once it is not.
                Engine::Reachability::SetOverride(false);
                retry();
            }
            else
                ignore();
        });
    auto outcome = LoadTitle();
    ASSERT_TRUE(Pump([&] { return outcome->Done(); }));
    EXPECT_THAT(kinds, ElementsAre(AB::ErrorType::NotFound, AB::ErrorType::NotConnected));
}

TEST_F(LoaderTest, ManifestFailuresReachInitialize)
{
    server.Fail(ManifestPath(), 404);
    std::optional<AB::ErrorType> error;
    // The success callback is left empty, as only the failure is of interest here.
    AB::AssetLoader::Initialize({}, [&](const AB::AssetBundleException& e) { error = e.ErrorType(); });
    ASSERT_TRUE(Pump([&] { return error.has_value(); }));
    EXPECT_EQ(*error, AB::ErrorType::NotFound);

    server.ClearBehaviour(ManifestPath());
    // The file itself is overwritten, so the request succeeds and the failure comes from reading
    // the content. That gives Null, where the missing manifest above gave NotFound.
    std::ofstream(served.Path() / "bundles/1.0/Linux/CustomLinuxManifest", std::ios::trunc) << "garbage";
    error.reset();
    // A failed Initialize does not block the next one: this call asks the server again and reports
    // its own result.
    AB::AssetLoader::Initialize({}, [&](const AB::AssetBundleException& e) { error = e.ErrorType(); });
    ASSERT_TRUE(Pump([&] { return error.has_value(); }));
    EXPECT_EQ(*error, AB::ErrorType::Null);

    // A manifest request that sends nothing ends at the bundles' stall limit (0.5 s here).
    server.Stall(ManifestPath());
    error.reset();
    AB::AssetLoader::Initialize({}, [&](const AB::AssetBundleException& e) { error = e.ErrorType(); });
    // 300 frames are 3 seconds of game time against a limit of 0.5, so a manifest request with a
    // much longer limit of its own would fail the test.
    ASSERT_TRUE(Pump([&] { return error.has_value(); }, 300));
    EXPECT_EQ(*error, AB::ErrorType::Timeout);
}

TEST_F(LoaderTest, AlreadyDownloadedAfterADownloadAndNotAfterAVersionChange)
{
    ASSERT_TRUE(Initialize());
    // Asked after Initialize, because the answer depends on the hash in the manifest.
    EXPECT_FALSE(AB::AssetLoader::IsAlreadyDownloaded("ui/title"));
    std::vector<float> progress;
    bool completed = false;
    AB::AssetLoader::DownloadAsObservable("ui/title")
        .Subscribe([&](float p) { progress.push_back(p); }, [&] { completed = true; });
    ASSERT_TRUE(Pump([&] { return completed; }));
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.f);
    // Progress may stand still but must not fall back, also where one bundle of the download ends
    // and the next begins.
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1], progress[i]);
    EXPECT_TRUE(AB::AssetLoader::IsAlreadyDownloaded("ui/title"));
    EXPECT_TRUE(AB::AssetLoader::CachedAssetList()->empty()); // the download released its holds

    // Cached with its dependencies: 1 at once, without a request.
    server.ClearLog();
    std::vector<float> again;
    AB::AssetLoader::DownloadAsObservable("ui/title").Subscribe([&](float p) { again.push_back(p); });
    // No frame is pumped before this check, so the value has to arrive during the Subscribe call
    // itself.
    EXPECT_THAT(again, ElementsAre(1.f));
    EXPECT_EQ(server.Requests().size(), 0u);

    // New content of ui/title: a new hash in a new manifest, so the cached file no longer counts.
    Engine::Testing::TempFolder changed;
    // Works on a copy, so the sample sources stay unchanged for other tests.
    std::filesystem::copy(SampleSources(), changed.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(changed.Path() / "ui/title/title.txt", std::ios::trunc) << "PRESS START\n";
    // Writes into the same version folder. The version stays "1.0", so only the hash can tell the
    // new ui/title from the cached one.
    QN::Tool::Bundle::BuildBundles(changed.Path(), served.Path() / Folder / Version);
    // A live loader would answer the next Initialize at once with the old manifest; releasing it
    // forces a new request.
    AB::AssetLoader::Release();
    runner.Step(1);
    ASSERT_TRUE(Initialize());
    EXPECT_FALSE(AB::AssetLoader::IsAlreadyDownloaded("ui/title"));
    // Its source was not touched, so its hash is the same and the cached file still counts.
    EXPECT_TRUE(AB::AssetLoader::IsAlreadyDownloaded("shared/fonts"));
    auto outcome = LoadTitle();
    ASSERT_TRUE(Pump([&] { return outcome->Done(); }));
    ASSERT_TRUE(outcome->asset);
    EXPECT_EQ(outcome->asset->Text(), "PRESS START\n");
}

TEST_F(LoaderTest, MultiAssetLoadKeepsInputOrderWithEmptySlots)
{
    ASSERT_TRUE(Initialize());
    std::optional<std::vector<std::shared_ptr<TextAsset>>> assets;
    // The mixed case must still find ui/title. The input asks for one text twice with an unknown
    // name between, so the result has three slots: text, null, and the same text object again.
    AB::AssetLoader::LoadAsObservable<TextAsset>("UI/Title",
                                                 std::vector<std::string>{"title", "missing", "title"})
        .Subscribe([&](const auto& a) { assets = a; });
    ASSERT_TRUE(Pump([&] { return assets.has_value(); }));
    ASSERT_EQ(assets->size(), 3u);
    EXPECT_TRUE(assets->at(0));
    EXPECT_FALSE(assets->at(1));
    EXPECT_EQ(assets->at(0), assets->at(2));
    EXPECT_EQ(Record("ui/title"), nullptr); // auto-unload by default

    std::optional<AB::ErrorType> error;
    // Here no name matches, which is an error. In the load above one hit was enough for success,
    // and the miss only left an empty slot.
    AB::AssetLoader::LoadAsObservable<TextAsset>("ui/title", std::vector<std::string>{"a", "b"})
        .Subscribe([](const auto&) {}, [&](std::exception_ptr e)
                   { error = Engine::Rx::ErrorAs<AB::AssetBundleException>(e)->ErrorType(); });
    ASSERT_TRUE(Pump([&] { return error.has_value(); }));
    EXPECT_EQ(*error, AB::ErrorType::Null);
}

TEST_F(LoaderTest, DownloadProgressIsOneOnTheFrameATransferEndsOrStarts)
{
    ASSERT_TRUE(Initialize());
    auto outcome = LoadTitle();
    // The value is sampled once per frame over the whole load, and one frame with exactly 1 is
    // enough.
    bool sawOne = false;
    ASSERT_TRUE(Pump(
        [&]
        {
            // Initialize has succeeded, so there is a loader and the pointer can be used without a
            // check.
            auto* loader = AB::AssetLoader::Loader();
            if (loader->DownloadProgress() == 1.f)
                sawOne = true;
            return outcome->Done();
        }));
    EXPECT_TRUE(sawOne);
    // The upper-case name finds the loaded ui/title, while a name without a record reads 0 and
    // raises no error.
    EXPECT_FLOAT_EQ(AB::AssetLoader::DownloadProgress("UI/TITLE"), 1.f);
    EXPECT_FLOAT_EQ(AB::AssetLoader::DownloadProgress("absent"), 0.f);
}

// Replaces the served manifest by one of the given entries (no bundle files).
void ServeManifest(const std::filesystem::path& platformFolder,
                   const std::vector<std::pair<std::string, std::vector<std::string>>>& entries)
{
    // The hash is computed from the name, since there is no bundle content to take it from.
    // Different names therefore still get different hashes.
    AB::CustomAssetBundleManifest m;
    for (const auto& [name, dependencies] : entries)
        m.Add(name, dependencies, AB::BundleHash::Compute(std::string_view(name)), 1, false);
    // Has to be written before Initialize, which reads the manifest once and then keeps it.
    m.Save((platformFolder / "CustomLinuxManifest").string());
}

TEST_F(LoaderTest, ACyclicRequestFailsAsNullNamingTheCycleAndQueuesNothing)
{
    // Holds two shapes of cycle. From e the path runs through root into a, b, c and back to a, so
    // the request lies outside the cycle; x and y form a cycle that contains the request itself.
    ServeManifest(served.Path() / Folder / Version / "Linux", {{"e", {"root"}},
                                                               {"root", {"a"}},
                                                               {"a", {"b"}},
                                                               {"b", {"c"}},
                                                               {"c", {"a"}},
                                                               {"x", {"y"}},
                                                               {"y", {"x"}}});
    ASSERT_TRUE(Initialize());
    for (const char* bundle : {"e", "x"})
    {
        std::optional<AB::ErrorType> error;
        AB::AssetLoader::DownloadAsObservable(bundle).Subscribe(
            [](float) {}, [&](std::exception_ptr e)
            { error = Engine::Rx::ErrorAs<AB::AssetBundleException>(e)->ErrorType(); });
        // The error must come through the subscription within the pump; the bundle name in the
        // message tells which of the two requests failed.
        ASSERT_TRUE(Pump([&] { return error.has_value(); })) << bundle;
        EXPECT_EQ(*error, AB::ErrorType::Null) << bundle;
    }
    EXPECT_TRUE(AB::AssetLoader::CachedAssetList()->empty());
    // The walk is e, root, a, b, c, a. The message starts at the bundle that came up twice, so e
    // and root are not in it.
    EXPECT_THAT(AB::AssetBundleLog::Output(), HasSubstr("Dependency cycle: a -> b -> c -> a"));
    EXPECT_THAT(AB::AssetBundleLog::Output(), HasSubstr("Dependency cycle: x -> y -> x"));
    // The manifest is filtered out of this list, so empty means that no bundle of either cycle was
    // asked for.
    EXPECT_TRUE(BundleRequestsInOrder().empty());
}

TEST_F(LoaderTest, AChainRegistersDeepestFirstWithOneHoldPerDependent)
{
    // c0 -> c1 -> ... -> c(n-1): every bundle holds each one below it once.
    constexpr int Length = 1'000;
    // Each entry names only the next bundle as its direct dependency; the last one, c999, has
    // none.
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    for (int i = 0; i < Length; ++i)
        entries.push_back({"c" + std::to_string(i), i + 1 < Length ? std::vector{"c" + std::to_string(i + 1)}
                                                                   : std::vector<std::string>{}});
    ServeManifest(served.Path() / Folder / Version / "Linux", entries);
    ASSERT_TRUE(Initialize());
    // The subscription is kept so that it can be ended at the bottom, as the download cannot
    // finish without bundle files.
    const auto download =
        AB::AssetLoader::DownloadAsObservable("c0").Subscribe([](float) {}, [](std::exception_ptr) {});
    // One frame has to be enough to register the whole chain, however deep it is.
    Frames(1);
    const auto* list = AB::AssetLoader::CachedAssetList();
    ASSERT_EQ(list->size(), static_cast<std::size_t>(Length));
    // The list runs from the deepest bundle to the requested one, so the expected index starts at
    // 999 and falls to 0.
    int expected = Length - 1;
    for (const auto& record : *list)
    {
        // In numbers: the front record c999 has 999 holds and no dependencies, c1 has 1 hold and
        // 998 dependencies, and c0 has 1 hold and 999 dependencies.
        ASSERT_EQ(record->AssetBundleName(), "c" + std::to_string(expected));
        // c0 has its request's hold; cj (j >= 1) one from c0 and one from each of c1 ... c(j-1).
        EXPECT_EQ(record->ReferenceCount(), std::max(expected, 1)) << record->AssetBundleName();
        // Counts all bundles below this one, not just the direct dependency in the manifest.
        EXPECT_EQ(record->DependenciesAssets().size(), static_cast<std::size_t>(Length - 1 - expected));
        --expected;
    }
    // One transfer at a time, the deepest first. The served folder has no bundle
    // files, so the first transfer may already have failed a frame later: look
    // at the first frame in which anything started.
    const auto started = [&]
    { return std::count_if(list->begin(), list->end(), [](const auto& r) { return r->IsStartLoading(); }); };
    // Stops at the first frame with a start, and after ten frames at the latest, so a queue that
    // never starts fails the check below instead of hanging.
    for (int frame = 0; frame < 10 && started() == 0; ++frame)
        Frames(1);
    EXPECT_EQ(started(), 1);
    // With one start in total, this shows that it is c999, the only bundle that waits for no
    // other.
    EXPECT_TRUE(list->front()->IsStartLoading());
    download.Dispose();
}

} // namespace
