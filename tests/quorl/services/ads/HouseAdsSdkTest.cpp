// The house-ads service through the ad manager, headless: loads with their
// latency and failures, a scripted interstitial watched and closed, rewarded
// videos watched to the end or closed early, the banner's states.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "quorl/services/ads/AdNetworkManager.h"
#include "quorl/services/ads/house/HouseAdsSdk.h"
#include "tests/engine/core/ErrorCapture.h"

namespace Quorl
{
namespace
{

using Services::AdError;
using Services::AdPlacement;
using Services::HouseAdsSdk;
using Services::HouseAdsSettings;

// Every event the SDK raises, in order, as "Name" or "Name code".
struct EventRecorder
{
    std::vector<std::string> Events;

    // The handlers capture this, so a recorder must stay at the same address while the SDK can
    // still raise events. Create it before the first load, or early events are missing from the
    // list.
    explicit EventRecorder(Services::AdMediationEvents& e)
    {
        // Captures only the pointer to the name, which is enough because the names passed in are
        // string literals.
        auto plain = [this](const char* name) { return [this, name] { Events.push_back(name); }; };
        auto failed = [this](const char* name)
        {
            // Joins name and code with a space: code 1001 under "LoadFailed" is stored as
            // "LoadFailed 1001", the form the tests compare with.
            return [this, name](const AdError& error)
            { Events.push_back(std::string(name) + " " + std::to_string(error.Code)); };
        };
        e.InterstitialAdReadyEvent.Add(plain("Ready"));
        e.InterstitialAdLoadFailedEvent.Add(failed("LoadFailed"));
        e.InterstitialAdOpenedEvent.Add(plain("Opened"));
        e.InterstitialAdShowSucceededEvent.Add(plain("ShowSucceeded"));
        e.InterstitialAdShowFailedEvent.Add(failed("ShowFailed"));
        e.InterstitialAdClickedEvent.Add(plain("Clicked"));
        e.InterstitialAdClosedEvent.Add(plain("Closed"));
        e.RewardedVideoAvailabilityChangedEvent.Add(
            [this](bool available) { Events.push_back(available ? "Available" : "Unavailable"); });
        e.RewardedVideoAdOpenedEvent.Add(plain("RewardedOpened"));
        e.RewardedVideoAdStartedEvent.Add(plain("RewardedStarted"));
        e.RewardedVideoAdEndedEvent.Add(plain("RewardedEnded"));
        e.RewardedVideoAdRewardedEvent.Add(
            [this](const AdPlacement& p)
            { Events.push_back("Rewarded " + p.RewardName + " " + std::to_string(p.RewardAmount)); });
        e.RewardedVideoAdShowFailedEvent.Add(failed("RewardedShowFailed"));
        e.RewardedVideoAdClosedEvent.Add(plain("RewardedClosed"));
        e.BannerAdLoadedEvent.Add(plain("BannerLoaded"));
        e.BannerAdLoadFailedEvent.Add(failed("BannerLoadFailed"));
        e.BannerAdClickedEvent.Add(plain("BannerClicked"));
    }
    // Compares whole entries, so a failure is only found together with its code.
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const auto& event : Events)
            n += event == name;
        return n;
    }
};

// Runs the real ad manager and house SDK on simulated frames. A test may change settings first,
// then calls Start and moves time on with Seconds. Tests that need another handler order or
// several SDKs build those objects themselves instead of calling Start.
class HouseAdsSdkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Resources::SetContentDirectory(QUORL_CONTENT_DIR);
        // Half a second is 25 frames at the fixture's frame length, so the waits of 0.6 and 0.7 s
        // in the tests end just after a load does.
        settings.loadLatencySeconds = 0.5f;
        // With no random failures, a load fails only where a test asks for it.
        settings.failureRate = 0.f;
        settings.interstitialCountdownSeconds = 2.f;
        settings.rewardedDurationSeconds = 3.f;
        settings.rewardName = "coin";
        settings.rewardAmount = 10;
    }

    void Start()
    {
        sdk = std::make_shared<HouseAdsSdk>(settings, 7u);
        // Attached before the manager initializes the SDK, so the events of the first loads are
        // recorded as well.
        recorder = std::make_unique<EventRecorder>(sdk->Events());
        manager.SetSdk(sdk);
        manager.Initialize();
    }

    // Rounds to the nearest frame, so a product just below a whole number does not lose one: 2.1 s
    // gives 105 frames. The factor 50 has to match the frame length given to frames.
    void Seconds(float seconds) { frames.Step(static_cast<int>(seconds * 50.f + 0.5f)); }

    // Declared first, so it is built before the SDK and the manager and destroyed after them.
    Engine::Testing::FrameRunner frames{1.f / 50.f};
    HouseAdsSettings settings;
    std::shared_ptr<HouseAdsSdk> sdk;
    std::unique_ptr<EventRecorder> recorder;
    AdNetworkManager manager;
};

TEST_F(HouseAdsSdkTest, AThrowingHandlerIsLoggedAndTheLaterHandlersStillHearTheEvent)
{
    Engine::Testing::ErrorCapture capture;
    sdk = std::make_shared<HouseAdsSdk>(settings, 7u);
    // Added ahead of the recorder, so the recorder is one of the later handlers that must still be
    // called. Start would attach the recorder first, which is why this test does its own setup.
    sdk->Events().InterstitialAdReadyEvent.Add([] { throw std::runtime_error("handler bug"); });
    recorder = std::make_unique<EventRecorder>(sdk->Events());
    manager.SetSdk(sdk);
    manager.Initialize();
    Seconds(0.7f);
    EXPECT_EQ(recorder->Count("Ready"), 1);
    EXPECT_TRUE(manager.IsInterstitialValid());
    // Comparing the whole list also shows that nothing else was logged as an error.
    EXPECT_EQ(capture.Errors,
              (std::vector<std::string>{"Exception in InterstitialAdReadyEvent handler: handler bug"}));
}

TEST_F(HouseAdsSdkTest, AnInterstitialWatchedAndClosed)
{
    Start();
    EXPECT_FALSE(manager.IsInterstitialValid());
    Seconds(0.3f);
    EXPECT_FALSE(manager.IsInterstitialValid()); // still within the load latency
    Seconds(0.4f);
    ASSERT_TRUE(manager.IsInterstitialValid());
    EXPECT_EQ(recorder->Count("Ready"), 1);

    int closed = 0;
    int errors = 0;
    manager.ShowInterstitial([&] { ++closed; }, [&] { ++errors; });
    ASSERT_TRUE(sdk->IsOverlayShowing());
    EXPECT_TRUE(manager.IsInterstitialShowing());
    frames.Step();
    // "Available" belongs to the rewarded video, which becomes ready on its own beside the
    // interstitial.
    EXPECT_EQ(recorder->Events, (std::vector<std::string>{"Available", "Ready", "Opened", "ShowSucceeded"}));

    // The close button waits for the countdown.
    auto overlay = sdk->Overlay();
    EXPECT_FALSE(overlay.Close->GetGameObject()->ActiveSelf());
    // One frame of 0.02 s has passed, so 1.98 s are left and the label still reads 2.
    EXPECT_EQ(overlay.Status->GetText(), "Close in 2");
    // Invoke calls the listeners directly, even though the button is inactive. The close handler
    // itself must therefore refuse while the countdown runs.
    overlay.Close->OnClick.Invoke();
    EXPECT_TRUE(sdk->IsOverlayShowing());
    overlay.Creative->OnClick.Invoke();
    EXPECT_EQ(recorder->Count("Clicked"), 1);

    Seconds(2.1f);
    ASSERT_TRUE(overlay.Close->GetGameObject()->ActiveSelf());
    overlay.Close->OnClick.Invoke();
    EXPECT_FALSE(sdk->IsOverlayShowing());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(manager.IsInterstitialShowing());
    EXPECT_EQ(recorder->Count("Closed"), 1);
    // The manager's text holds only the show's events: the earlier "Ready" and "Available" leave
    // no line in it.
    EXPECT_EQ(manager.DebutText(), "InterstitialAdOpenedEvent\nInterstitialAdShowSucceededEvent\n"
                                   "InterstitialAdClickedEvent\nInterstitialAdClosedEvent\n");

    // The manager asked for the next one at the close; it arrives after the latency.
    Seconds(0.7f);
    EXPECT_TRUE(manager.IsInterstitialValid());
    EXPECT_EQ(recorder->Count("Closed"), 1);
}

// A double tap on the close button: the first tap closes the ad, the second
// lands where the game's restart button waits under it, in the next frame
// or a few frames later. The closed ad's fading backdrop takes it; once the
// backdrop is gone, taps reach the game again.
TEST_F(HouseAdsSdkTest, ADoubleTapOnCloseNeverReachesTheButtonBeneath)
{
    // Set before any layout, because the tap position below is computed from screen corners at
    // this size.
    Engine::Graphics::SetTargetSize(540, 960);
    // Reset here and at the end, so no pointer state passes between this test and others.
    Engine::UI::EventSystem::Reset();
    auto* game = Engine::GameObject::Create("GameCanvas");
    game->AddComponent<Engine::UI::Canvas>()->SortOrder = 10;
    game->AddComponent<Engine::UI::CanvasScaler>()->ReferenceResolution = {750.f, 1334.f};
    game->AddComponent<Engine::UI::RectTransform>();
    auto* under = Engine::GameObject::Create("Restart");
    under->GetTransform()->SetParent(game->GetTransform(), false);
    auto* rect = under->AddComponent<Engine::UI::RectTransform>();
    // Anchors from 0 to 1 stretch the button over the whole game canvas, so a tap the ad does not
    // take lands on it wherever the close button sits.
    rect->SetAnchorMin({0.f, 0.f});
    rect->SetAnchorMax({1.f, 1.f});
    under->AddComponent<Engine::UI::Image>();
    int restarts = 0;
    under->AddComponent<Engine::UI::Button>()->OnClick.AddListener([&] { ++restarts; });

    Start();
    Seconds(0.7f);
    int closed = 0;
    manager.ShowInterstitial([&] { ++closed; }, nullptr);
    Seconds(2.1f);
    auto* close = sdk->Overlay().Close->GetComponent<Engine::UI::RectTransform>();
    ASSERT_TRUE(close->GetGameObject()->ActiveSelf());
    Engine::UI::EventSystem::RaycastTopmost({0.f, 0.f}); // lays the canvases out
    const auto corners = close->ScreenCorners();
    // The midpoint of two opposite corners is the button's centre. It is stored as a plain point,
    // so it can be used after this overlay is gone and for the later ads, whose close button
    // appears in the same place.
    const glm::vec2 at = (corners[0] + corners[2]) * 0.5f;
    // A click needs both phases at the same point. No frame runs between them, so the frames
    // between two taps are exactly those stepped in the loop.
    auto tap = [&]
    {
        Engine::UI::EventSystem::Dispatch({0, at, Engine::UI::PointerPhase::Down});
        Engine::UI::EventSystem::Dispatch({0, at, Engine::UI::PointerPhase::Up});
    };

    // The first round uses the interstitial already on screen, and the others load and show a new
    // one. Eight frames are 0.16 s, so the backdrop's fade has to last longer than that for the
    // last round to hold.
    for (int framesBetween : {0, 1, 4, 8})
    {
        SCOPED_TRACE(framesBetween);
        if (framesBetween > 0)
        {
            Seconds(0.7f); // loaded again after the previous close
            ASSERT_TRUE(manager.IsInterstitialValid());
            manager.ShowInterstitial([&] { ++closed; }, nullptr);
            Seconds(2.1f);
        }
        const int closedBefore = closed;
        tap();
        EXPECT_EQ(closed, closedBefore + 1);
        EXPECT_FALSE(sdk->IsOverlayShowing());
        frames.Step(framesBetween);
        tap();
        // restarts is never reset, so this covers the earlier rounds too.
        EXPECT_EQ(restarts, 0) << "the second tap reached the game";
        // Lets the backdrop disappear before the next round, and before the last tap, which must
        // reach the game. The extra 0.05 s keeps the wait from ending right at the fade's limit.
        Seconds(Services::HouseAdsView::CloseFadeSeconds + 0.05f);
    }
    tap();
    EXPECT_EQ(restarts, 1) << "the backdrop stayed after its fade";
    Engine::UI::EventSystem::Reset();
}

// The engine caps a long frame at Time::MaximumDeltaTime (a stalled or hidden
// window); the countdown still follows the wall clock then. Frames of normal
// length keep the engine's time whatever the wall clock says, so headless
// runs stay exact.
TEST_F(HouseAdsSdkTest, TheCountdownFollowsRealTimeThroughCappedFrames)
{
    Start();
    double wall = 0.0;
    // Replaces the real clock with a variable, so the test decides how much wall time each frame
    // appears to take.
    sdk->SetWallClock([&wall] { return wall; });
    Seconds(0.6f);
    manager.ShowInterstitial({}, {});
    ASSERT_TRUE(sdk->IsOverlayShowing());
    auto overlay = sdk->Overlay();

    // Short frames while the wall clock races ahead: 0.5 s counted, not 50.
    for (int i = 0; i < 25; ++i)
    {
        wall += 2.0;
        frames.Step();
    }
    // 25 frames of 0.02 s leave 1.5 of the 2 seconds. Had the 50 wall seconds counted, the
    // countdown would be over.
    EXPECT_EQ(overlay.Status->GetText(), "Close in 2");

    // Frames of one real second each, capped by the engine to a third.
    wall += 1.0;
    Engine::FrameLoop::RunFrame(1.f);
    // Checks the premise: without the cap, frame time and wall time would agree and the test would
    // prove nothing.
    ASSERT_LT(Engine::Time::UnscaledDeltaTime(), 1.f);
    // A full second was taken off, from 1.5 to 0.5. The capped frame time alone would have left
    // about 1.17.
    EXPECT_EQ(overlay.Status->GetText(), "Close in 1");
    EXPECT_FALSE(overlay.Close->GetGameObject()->ActiveSelf());
    wall += 1.0;
    Engine::FrameLoop::RunFrame(1.f);
    // The second long frame takes the remaining 0.5 s below zero. Counting capped time only, about
    // 0.83 s would be left and the button would still be hidden.
    EXPECT_TRUE(overlay.Close->GetGameObject()->ActiveSelf());
}

TEST_F(HouseAdsSdkTest, LoadFailuresAreEventsWithCodesAndTheManagerRetries)
{
    struct Case
    {
        const char* what;
        float failureRate;
        const char* creative;
        const char* failure;
    };
    // The first two cases fail because of the file although the failure rate is 0; the last has a
    // failure rate of 1. The differing codes keep the two causes apart.
    const Case cases[] = {
        {"missing creative", 0.f, "Ads/missing.png", "LoadFailed 1001"},
        {"not a picture", 0.f, "Ads/make_creatives.py", "LoadFailed 1001"},
        {"no fill", 1.f, "Ads/interstitial.png", "LoadFailed 606"},
    };
    for (const Case& c : cases)
    {
        settings.failureRate = c.failureRate;
        settings.interstitialCreative = c.creative;
        // A new SDK, recorder and manager for each case, so counts start at zero and retries of
        // one case are not counted in the next.
        auto failing = std::make_shared<HouseAdsSdk>(settings, 1u);
        EventRecorder events(failing->Events());
        AdNetworkManager ads;
        ads.SetSdk(failing);
        ads.Initialize();
        Seconds(0.6f);
        EXPECT_EQ(events.Count(c.failure), 1) << c.what;
        EXPECT_FALSE(ads.IsInterstitialValid());
        // Retried 2 s later, failing again after the latency.
        Seconds(2.6f);
        // The first failure comes at about 0.5 s, the retry starts 2 s later and fails at about
        // 3.0 s. The waits add up to 3.2 s, enough for the second failure and too short for a
        // third.
        EXPECT_EQ(events.Count(c.failure), 2) << c.what;
        EXPECT_NE(ads.DebutText().find("InterstitialAdLoadFailedEvent code = "), std::string::npos);
    }
    // The description says which file could not be read.
    settings.failureRate = 0.f;
    settings.interstitialCreative = "Ads/missing.png";
    // Used without a manager, so the test makes the Init and load calls itself and no retry
    // follows.
    auto failing = std::make_shared<HouseAdsSdk>(settings, 1u);
    std::string description;
    failing->Events().InterstitialAdLoadFailedEvent.Add([&](const AdError& e)
                                                        { description = e.Description; });
    failing->Init("0123abcd");
    failing->LoadInterstitial();
    Seconds(0.6f);
    EXPECT_NE(description.find("missing.png"), std::string::npos) << description;
}

TEST_F(HouseAdsSdkTest, ShowWithNothingReadyFailsOnceOnALaterFrame)
{
    Start();
    sdk->ShowInterstitial(); // straight to the SDK, nothing loaded yet
    // The failure is not raised inside the call, so a caller has returned from ShowInterstitial
    // before its failure handler runs.
    EXPECT_EQ(recorder->Count("ShowFailed 509"), 0);
    frames.Step();
    EXPECT_EQ(recorder->Count("ShowFailed 509"), 1);
    // A show that never opened must not report a close as well.
    EXPECT_EQ(recorder->Count("Closed"), 0);
}

TEST_F(HouseAdsSdkTest, RewardedVideoGrantsItsRewardOnlyWhenWatchedToTheEnd)
{
    Start();
    Seconds(0.6f);
    ASSERT_TRUE(manager.IsRewardVideoValid());

    int got = 0;
    int closed = 0;
    int errors = 0;
    manager.ShowRewardVideo([&] { ++got; }, [&] { ++errors; }, [&] { ++closed; });
    Seconds(1.f);
    // Only 1 of the 3 seconds was watched. Unlike the interstitial, the video can be closed at any
    // time, and that costs the reward: the closed callback runs, the reward callback does not.
    sdk->Overlay().Close->OnClick.Invoke(); // closed early
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(got, 0);
    EXPECT_FALSE(manager.IsRewardShowing());

    Seconds(0.6f); // the next video loads
    ASSERT_TRUE(manager.IsRewardVideoValid());
    // Drops the events of the first show, so the list compared below covers the second one only.
    recorder->Events.clear();
    manager.ShowRewardVideo([&] { ++got; }, [&] { ++errors; }, [&] { ++closed; });
    Seconds(3.2f);
    // The reward comes when the video ends, at 3 s, while the overlay is still open and before
    // anyone presses close.
    EXPECT_EQ(got, 1);
    sdk->Overlay().Close->OnClick.Invoke();
    EXPECT_EQ(closed, 2);
    // Covers both shows: closing a video early is not reported as an error.
    EXPECT_EQ(errors, 0);
    // "Unavailable" comes first because showing uses up the loaded video. No frame runs after the
    // close, so the next video's "Available" is not in the list yet.
    EXPECT_EQ(recorder->Events,
              (std::vector<std::string>{"Unavailable", "RewardedOpened", "RewardedStarted", "RewardedEnded",
                                        "Rewarded coin 10", "RewardedClosed"}));
}

TEST_F(HouseAdsSdkTest, BannerShowsItselfWhenLoadedAndFollowsTheCalls)
{
    Start();
    bool loaded = false;
    manager.LoadBanner([&] { loaded = true; });
    EXPECT_FALSE(sdk->IsBannerVisible());
    Seconds(0.6f);
    ASSERT_TRUE(loaded);
    // Visible without a ShowBanner call: finishing the load is enough.
    EXPECT_TRUE(sdk->IsBannerVisible());
    manager.HideBanner();
    EXPECT_FALSE(sdk->IsBannerVisible());
    manager.ShowBanner();
    EXPECT_TRUE(sdk->IsBannerVisible());
    sdk->Banner().Creative->OnClick.Invoke();
    EXPECT_EQ(recorder->Count("BannerClicked"), 1);

    // Destroyed while a reload is on its way: the reload is dropped.
    manager.LoadBanner();
    manager.DeleteBanner();
    Seconds(0.6f);
    EXPECT_FALSE(sdk->IsBannerVisible());
    // The one event is from the first load. The wait of 0.6 s is longer than the latency, so a
    // reload that had survived would have raised a second one by now.
    EXPECT_EQ(recorder->Count("BannerLoaded"), 1);
}

TEST_F(HouseAdsSdkTest, AnOverlayDestroyedWithTheWorldStillEndsItsShowOnce)
{
    Start();
    Seconds(0.6f);
    int closed = 0;
    manager.ShowInterstitial([&] { ++closed; }, {});
    frames.Step();
    // Destroys the overlay without a press on close. No frame is stepped afterwards, so the closed
    // event and the manager's callback must both come during this call, once each; otherwise the
    // game would keep waiting for an ad that no longer exists.
    Engine::FrameLoop::ResetWorld();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(recorder->Count("Closed"), 1);
    EXPECT_FALSE(sdk->IsOverlayShowing());
}

} // namespace
} // namespace Quorl
