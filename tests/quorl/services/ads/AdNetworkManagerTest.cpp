// The ad manager's rules against a scripted SDK: initialisation, callbacks
// of interstitials and rewarded videos, banner state, 2-second retries and
// the event lines of DebutText.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/testing/FrameRunner.h"
#include "qn/config/BasicConfig.h"
#include "quorl/services/ads/AdNetworkConfig.h"
#include "quorl/services/ads/AdNetworkManager.h"
#include "tests/quorl/services/ads/FakeAdSdk.h"

namespace Quorl
{
namespace
{

using Services::AdError;
using Services::AdPlacement;
using Testing::FakeAdSdk;

// Gives each test a manager wired to a scripted SDK, app keys of its own and debug mode off. Tests
// raise SDK events by hand and read the recorded SDK calls, so the only time that passes is the
// time stepped through the frame runner.
class AdNetworkManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto keys = std::make_shared<AdNetworkConfig>();
        keys->SetTestAppKey("0123abcd");
        keys->SetAppKey("456789ef0");
        AdNetworkConfig::SetInstance(keys);
        SetDebugMode(false);
        manager.SetSdk(sdk);
    }
    // Both configurations are global instances, so they are cleared here to keep one test's keys
    // and debug flag out of the next.
    void TearDown() override
    {
        AdNetworkConfig::SetInstance(nullptr);
        QN::BasicConfig::SetInstance(nullptr);
    }

    // Installs a new configuration object each time, replacing the one set before.
    static void SetDebugMode(bool on)
    {
        auto config = std::make_shared<QN::BasicConfig>();
        config->SetIsDebugMode(on);
        QN::BasicConfig::SetInstance(config);
    }

    // Counts calls of a callback.
    std::function<void()> Counter(int& count)
    {
        // Holds a reference to the caller's counter, so the counter must stay alive for as long as
        // the manager may still run the callback.
        return [&count] { ++count; };
    }

    // One frame is 0.02 s, so the 2-second retries fall due after 100 frames. The members are
    // destroyed in reverse order, so the manager goes while the frame runner still exists.
    Engine::Testing::FrameRunner frames{1.f / 50.f};
    std::shared_ptr<FakeAdSdk> sdk = std::make_shared<FakeAdSdk>();
    AdNetworkManager manager;
};

// Compares the full call list, so the order counts: the client-side callback setting comes before
// Init, and the first interstitial is requested last. After that each SDK event must have exactly
// one handler.
TEST_F(AdNetworkManagerTest, InitializeConfiguresTheSdkInOrderAndSubscribesEveryHandler)
{
    manager.Initialize();
    EXPECT_EQ(sdk->Calls,
              (std::vector<std::string>{"ClientSideCallbacks", "Init 456789ef0", "TrackNetworkState",
                                        "ValidateIntegration", "LoadInterstitial"}));
    auto& e = sdk->Events();
    const std::size_t rewarded[] = {e.RewardedVideoAdOpenedEvent.Count(),
                                    e.RewardedVideoAdClosedEvent.Count(),
                                    e.RewardedVideoAvailabilityChangedEvent.Count(),
                                    e.RewardedVideoAdStartedEvent.Count(),
                                    e.RewardedVideoAdEndedEvent.Count(),
                                    e.RewardedVideoAdRewardedEvent.Count(),
                                    e.RewardedVideoAdShowFailedEvent.Count(),
                                    e.RewardedVideoAdClickedEvent.Count()};
    const std::size_t interstitial[] = {
        e.InterstitialAdReadyEvent.Count(),         e.InterstitialAdLoadFailedEvent.Count(),
        e.InterstitialAdShowSucceededEvent.Count(), e.InterstitialAdShowFailedEvent.Count(),
        e.InterstitialAdClickedEvent.Count(),       e.InterstitialAdOpenedEvent.Count(),
        e.InterstitialAdClosedEvent.Count()};
    const std::size_t banner[] = {
        e.BannerAdLoadedEvent.Count(),          e.BannerAdLoadFailedEvent.Count(),
        e.BannerAdClickedEvent.Count(),         e.BannerAdScreenPresentedEvent.Count(),
        e.BannerAdScreenDismissedEvent.Count(), e.BannerAdLeftApplicationEvent.Count()};
    for (std::size_t count : rewarded)
        EXPECT_EQ(count, 1u);
    for (std::size_t count : interstitial)
        EXPECT_EQ(count, 1u);
    for (std::size_t count : banner)
        EXPECT_EQ(count, 1u);

    // A second call changes nothing.
    manager.Initialize();
    // With a second subscription the handler count would be 2, and each event would then be
    // handled twice.
    EXPECT_EQ(sdk->Count("ClientSideCallbacks"), 1);
    EXPECT_EQ(e.InterstitialAdClosedEvent.Count(), 1u);
}

TEST_F(AdNetworkManagerTest, DebugModeChoosesTheTestKey)
{
    struct Case
    {
        bool debug;
        const char* init;
    };
    for (const Case c : {Case{true, "Init 0123abcd"}, Case{false, "Init 456789ef0"}})
    {
        SetDebugMode(c.debug);
        auto fresh = std::make_shared<FakeAdSdk>();
        // Needs a new manager for each case, because a second Initialize on the same one does
        // nothing.
        AdNetworkManager other;
        other.SetSdk(fresh);
        other.Initialize();
        // Guards the index below: Init is the second call, after ClientSideCallbacks.
        ASSERT_GE(fresh->Calls.size(), 2u);
        EXPECT_EQ(fresh->Calls[1], c.init) << "debug " << c.debug;
    }
}

// A key must have exactly the given length and use only lower-case hexadecimal digits. The
// rejected keys break one rule each: upper case, seven characters instead of eight, and the letter
// g.
TEST_F(AdNetworkManagerTest, AppKeysHaveTheirShape)
{
    EXPECT_TRUE(AdNetworkConfig::IsKeyShape("0123abcd", 8));
    EXPECT_TRUE(AdNetworkConfig::IsKeyShape("456789ef0", 9));
    EXPECT_FALSE(AdNetworkConfig::IsKeyShape("0123ABCD", 8));
    EXPECT_FALSE(AdNetworkConfig::IsKeyShape("0123abc", 8));
    EXPECT_FALSE(AdNetworkConfig::IsKeyShape("0123abcg", 8));
}

// The scripted SDK has not been told that an interstitial is ready, so the manager reports the
// error without asking the SDK to show anything.
TEST_F(AdNetworkManagerTest, ShowInterstitialWithNothingReadyFailsAtOnceAndForgetsTheCallbacks)
{
    manager.Initialize();
    int closed = 0;
    int errors = 0;
    manager.ShowInterstitial(Counter(closed), Counter(errors));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(manager.IsInterstitialShowing());
    EXPECT_EQ(sdk->Count("ShowInterstitial"), 0);

    // Events arriving late must find no stored callback: both counters keep their values.
    sdk->Events().InterstitialAdClosedEvent.Emit();
    sdk->Events().InterstitialAdShowFailedEvent.Emit(AdError{1, "late"});
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(errors, 1);
}

// On closing, the manager first clears its showing state and requests the next interstitial, and
// then runs the callback. The caller therefore sees the finished state and not a half-way one.
TEST_F(AdNetworkManagerTest, ClosingRequestsTheNextLoadBeforeTheClosedCallback)
{
    manager.Initialize();
    sdk->InterstitialReady = true;
    // This and the flag below start with values that the callback must change, so a callback that
    // never runs fails the checks.
    int loadsSeenByCallback = -1;
    bool showingSeenByCallback = true;
    int errors = 0;
    manager.ShowInterstitial(
        [&]
        {
            loadsSeenByCallback = sdk->Count("LoadInterstitial");
            showingSeenByCallback = manager.IsInterstitialShowing();
        },
        Counter(errors));
    EXPECT_TRUE(manager.IsInterstitialShowing());
    EXPECT_EQ(sdk->Count("ShowInterstitial"), 1);

    sdk->Events().InterstitialAdClosedEvent.Emit();
    EXPECT_EQ(loadsSeenByCallback, 2); // the first at Initialize, the next before the callback
    EXPECT_FALSE(showingSeenByCallback);
    EXPECT_FALSE(manager.IsInterstitialShowing());
    EXPECT_EQ(errors, 0);

    // The callbacks are forgotten: a second closed event calls nothing.
    loadsSeenByCallback = -1;
    sdk->Events().InterstitialAdClosedEvent.Emit();
    EXPECT_EQ(loadsSeenByCallback, -1);
}

// The error reaches the caller at once, while the reload waits for two seconds.
TEST_F(AdNetworkManagerTest, InterstitialShowFailureReportsOnceAndReloadsTwoSecondsLater)
{
    manager.Initialize();
    sdk->InterstitialReady = true;
    int closed = 0;
    int errors = 0;
    manager.ShowInterstitial(Counter(closed), Counter(errors));
    sdk->Events().InterstitialAdShowFailedEvent.Emit(AdError{509, "no fill"});
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(manager.IsInterstitialShowing());
    EXPECT_EQ(manager.DebutText(), "InterstitialAdShowFailedEvent code = 509 des = no fill\n");

    // Just before the delay ends, the only load is still the one made by Initialize. Ten more
    // frames bring the time to 2.1 s, past the limit.
    frames.Step(95); // 1.9 s
    EXPECT_EQ(sdk->Count("LoadInterstitial"), 1);
    frames.Step(10);
    EXPECT_EQ(sdk->Count("LoadInterstitial"), 2);
}

// Interstitial and banner each retry on their own. One load of each kind is made before the loop
// and each failure adds one more, so attempt 3 starts with three loads and ends with four.
TEST_F(AdNetworkManagerTest, LoadFailuresRetryEveryTwoSecondsWithoutLimit)
{
    manager.Initialize();
    manager.LoadBanner();
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        sdk->Events().InterstitialAdLoadFailedEvent.Emit(AdError{520, "network"});
        sdk->Events().BannerAdLoadFailedEvent.Emit(AdError{606, "no fill"});
        frames.Step(95);
        EXPECT_EQ(sdk->Count("LoadInterstitial"), attempt);
        EXPECT_EQ(sdk->Count("LoadBanner"), attempt);
        frames.Step(10);
        EXPECT_EQ(sdk->Count("LoadInterstitial"), attempt + 1);
        EXPECT_EQ(sdk->Count("LoadBanner"), attempt + 1);
    }
    // A retry of a manager that is gone does nothing.
    sdk->Events().InterstitialAdLoadFailedEvent.Emit(AdError{520, "network"});
    // Taken while the retry for the failure above is still pending. That retry falls due during
    // the 120 frames stepped below.
    const int loads = sdk->Count("LoadInterstitial");
    {
        auto fresh = std::make_shared<FakeAdSdk>();
        auto gone = std::make_unique<AdNetworkManager>();
        gone->SetSdk(fresh);
        gone->Initialize();
        fresh->Events().InterstitialAdLoadFailedEvent.Emit(AdError{1, "x"});
        // Destroys the manager while its retry is pending. The SDK object lives on through the
        // local pointer, so its calls can still be counted.
        gone.reset();
        // 120 frames are 2.4 s, enough for the retry to have run if it had survived its manager.
        frames.Step(120);
        EXPECT_EQ(fresh->Count("LoadInterstitial"), 1);
        fresh->Events().InterstitialAdClosedEvent.Emit(); // handlers of a destroyed manager stay silent
        EXPECT_EQ(fresh->Count("LoadInterstitial"), 1);
    }
    // The surviving manager did retry in the same frames. This shows that the delay really
    // elapsed, so the silence of the destroyed manager means something.
    EXPECT_EQ(sdk->Count("LoadInterstitial"), loads + 1);
}

// Show and hide reach the SDK only between a loaded event and DeleteBanner. Outside that span the
// calls are dropped, not kept for later.
TEST_F(AdNetworkManagerTest, BannerOperationsNeedALoadedBanner)
{
    manager.Initialize();
    manager.ShowBanner();
    manager.HideBanner();
    EXPECT_EQ(sdk->Count("DisplayBanner"), 0);
    EXPECT_EQ(sdk->Count("HideBanner"), 0);

    int loaded = 0;
    manager.LoadBanner(Counter(loaded));
    EXPECT_EQ(sdk->Count("LoadBanner"), 1);
    EXPECT_FALSE(manager.IsCompletedLoadBanner());
    // A load has been requested but has not arrived yet, so this is still ignored.
    manager.ShowBanner();
    EXPECT_EQ(sdk->Count("DisplayBanner"), 0);

    sdk->Events().BannerAdLoadedEvent.Emit();
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(manager.IsCompletedLoadBanner());
    manager.ShowBanner();
    manager.HideBanner();
    EXPECT_EQ(sdk->Count("DisplayBanner"), 1);
    EXPECT_EQ(sdk->Count("HideBanner"), 1);

    // The load callback stays stored: a later loaded event calls it again.
    sdk->Events().BannerAdLoadedEvent.Emit();
    EXPECT_EQ(loaded, 2);

    // Destroys the SDK's banner and resets the loaded state, so the ShowBanner below adds no
    // DisplayBanner call.
    manager.DeleteBanner();
    EXPECT_EQ(sdk->Count("DestroyBanner"), 1);
    EXPECT_FALSE(manager.IsCompletedLoadBanner());
    manager.ShowBanner();
    EXPECT_EQ(sdk->Count("DisplayBanner"), 1);
}

// Reward and closing can arrive in either order, so the two callbacks are kept apart: closing must
// not drop the reward callback, and each runs at most once per show.
TEST_F(AdNetworkManagerTest, RewardedVideoCallbacks)
{
    manager.Initialize();
    int got = 0;
    int errors = 0;
    int closed = 0;

    // Nothing available: the error at once, nothing shown.
    manager.ShowRewardVideo(Counter(got), Counter(errors), Counter(closed));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(sdk->Count("ShowRewardedVideo"), 0);
    // The failed show left no callback behind, so this reward is not counted.
    sdk->Events().RewardedVideoAdRewardedEvent.Emit(AdPlacement{"coin", 1});
    EXPECT_EQ(got, 0);

    // A reward that arrives after the closing still reaches onRewardGet.
    sdk->RewardedAvailable = true;
    manager.ShowRewardVideo(Counter(got), Counter(errors), Counter(closed));
    EXPECT_TRUE(manager.IsRewardShowing());
    sdk->Events().RewardedVideoAdClosedEvent.Emit();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(manager.IsRewardShowing());
    sdk->Events().RewardedVideoAdRewardedEvent.Emit(AdPlacement{"coin", 5});
    EXPECT_EQ(got, 1);
    // The first reward used up its callback, so a repeated event gives nothing more.
    sdk->Events().RewardedVideoAdRewardedEvent.Emit(AdPlacement{"coin", 5});
    EXPECT_EQ(got, 1);
    EXPECT_EQ(errors, 1);

    // Rewarded then closed: both once.
    manager.ShowRewardVideo(Counter(got), Counter(errors), Counter(closed));
    sdk->Events().RewardedVideoAdRewardedEvent.Emit(AdPlacement{"coin", 5});
    sdk->Events().RewardedVideoAdClosedEvent.Emit();
    EXPECT_EQ(got, 2);
    EXPECT_EQ(closed, 2);

    // A show failure reports the error and forgets the reward.
    manager.ShowRewardVideo(Counter(got), Counter(errors), Counter(closed));
    sdk->Events().RewardedVideoAdShowFailedEvent.Emit(AdError{1022, "expired"});
    EXPECT_EQ(errors, 2);
    EXPECT_FALSE(manager.IsRewardShowing());
    // Unlike after a normal closing, a reward arriving after a failed show is ignored.
    sdk->Events().RewardedVideoAdRewardedEvent.Emit(AdPlacement{"coin", 5});
    EXPECT_EQ(got, 2);
    // Only the last show's events appear, because each ShowRewardVideo starts the text over. The
    // reward still writes its line although no callback was left to run.
    EXPECT_EQ(manager.DebutText(), "RewardedVideoAdShowFailedEvent code = 1022 des = expired\n"
                                   "RewardedVideoAdRewardedEvent amount = 5 name = coin\n");
}

// Raises every event in turn and compares the whole text each time, so each event must add exactly
// one line at the end and leave the earlier lines alone. No frames are stepped, so the retries
// after the load failures do not run here.
TEST_F(AdNetworkManagerTest, EveryEventWritesItsLine)
{
    manager.Initialize();
    auto& e = sdk->Events();
    const AdError error{7, "broken"};
    const AdPlacement placement{"gem", 3};
    struct Case
    {
        std::function<void()> raise;
        const char* line;
    };
    // Events with arguments spell them out in the line: booleans as True or False, errors as code
    // and des, rewards as amount and name.
    const Case cases[] = {
        {[&] { e.RewardedVideoAdOpenedEvent.Emit(); }, "RewardedVideoAdOpenedEvent"},
        {[&] { e.RewardedVideoAvailabilityChangedEvent.Emit(true); },
         "RewardedVideoAvailabilityChangedEvent value = True"},
        {[&] { e.RewardedVideoAvailabilityChangedEvent.Emit(false); },
         "RewardedVideoAvailabilityChangedEvent value = False"},
        {[&] { e.RewardedVideoAdStartedEvent.Emit(); }, "RewardedVideoAdStartedEvent"},
        {[&] { e.RewardedVideoAdEndedEvent.Emit(); }, "RewardedVideoAdEndedEvent"},
        {[&] { e.RewardedVideoAdRewardedEvent.Emit(placement); },
         "RewardedVideoAdRewardedEvent amount = 3 name = gem"},
        {[&] { e.RewardedVideoAdClosedEvent.Emit(); }, "RewardedVideoAdClosedEvent"},
        {[&] { e.RewardedVideoAdShowFailedEvent.Emit(error); },
         "RewardedVideoAdShowFailedEvent code = 7 des = broken"},
        {[&] { e.RewardedVideoAdClickedEvent.Emit(placement); }, "RewardedVideoAdClickedEvent name = gem"},
        {[&] { e.InterstitialAdReadyEvent.Emit(); }, "InterstitialAdReadyEvent"},
        {[&] { e.InterstitialAdLoadFailedEvent.Emit(error); },
         "InterstitialAdLoadFailedEvent code = 7 des = broken"},
        {[&] { e.InterstitialAdOpenedEvent.Emit(); }, "InterstitialAdOpenedEvent"},
        {[&] { e.InterstitialAdShowSucceededEvent.Emit(); }, "InterstitialAdShowSucceededEvent"},
        {[&] { e.InterstitialAdShowFailedEvent.Emit(error); },
         "InterstitialAdShowFailedEvent code = 7 des = broken"},
        {[&] { e.InterstitialAdClickedEvent.Emit(); }, "InterstitialAdClickedEvent"},
        {[&] { e.InterstitialAdClosedEvent.Emit(); }, "InterstitialAdClosedEvent"},
        {[&] { e.BannerAdLoadedEvent.Emit(); }, "BannerAdLoadedEvent"},
        {[&] { e.BannerAdLoadFailedEvent.Emit(error); }, "BannerAdLoadFailedEvent code = 7 des = broken"},
        {[&] { e.BannerAdClickedEvent.Emit(); }, "BannerAdClickedEvent"},
        {[&] { e.BannerAdScreenPresentedEvent.Emit(); }, "BannerAdScreenPresentedEvent"},
        {[&] { e.BannerAdScreenDismissedEvent.Emit(); }, "BannerAdScreenDismissedEvent"},
        {[&] { e.BannerAdLeftApplicationEvent.Emit(); }, "BannerAdLeftApplicationEvent"},
    };
    std::string expected;
    for (const auto& c : cases)
    {
        c.raise();
        expected += std::string(c.line) + "\n";
        EXPECT_EQ(manager.DebutText(), expected) << c.line;
    }

    // The three requests start the text over.
    for (const auto& start : std::vector<std::function<void()>>{[&] { manager.LoadBanner(); },
                                                                [&] { manager.ShowInterstitial({}, {}); },
                                                                [&] { manager.ShowRewardVideo({}, {}, {}); }})
    {
        // Puts a line into the text first, so that the empty text afterwards proves it was
        // cleared.
        e.BannerAdClickedEvent.Emit();
        ASSERT_FALSE(manager.DebutText().empty());
        // Nothing is ready and the show callbacks are empty, so the text has to be cleared even
        // when a show fails at once, and an empty callback must be accepted.
        start();
        EXPECT_EQ(manager.DebutText(), "");
    }
}

// The exception must stay inside the manager and not pass through the SDK's event. The count of
// two loads is the one from Initialize plus the one requested on closing.
TEST_F(AdNetworkManagerTest, AThrowingCallbackIsLoggedAndTheStateStillMovesOn)
{
    manager.Initialize();
    sdk->InterstitialReady = true;
    manager.ShowInterstitial([] { throw std::runtime_error("caller bug"); }, {});
    EXPECT_NO_THROW(sdk->Events().InterstitialAdClosedEvent.Emit());
    EXPECT_FALSE(manager.IsInterstitialShowing());
    EXPECT_EQ(sdk->Count("LoadInterstitial"), 2);
}

// Here SetSdk is never called. Initialize and ShowBanner have to do without an SDK, and each of
// the two shows must report one error, so a caller waiting for an answer still gets one.
TEST_F(AdNetworkManagerTest, WithoutAnSdkShowsFailAtOnce)
{
    AdNetworkManager bare;
    bare.Initialize();
    int errors = 0;
    bare.ShowInterstitial({}, Counter(errors));
    bare.ShowRewardVideo({}, Counter(errors), {});
    bare.ShowBanner();
    EXPECT_EQ(errors, 2);
    EXPECT_FALSE(bare.IsInterstitialValid());
}

} // namespace
} // namespace Quorl
