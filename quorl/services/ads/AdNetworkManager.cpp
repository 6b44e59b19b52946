/*
 * Runs interstitials, rewarded videos and banners through an ad-mediation SDK and turns its events
 * into the callers' callbacks. SetSdk must come before Initialize, which configures the SDK,
 * subscribes to its events and requests the first interstitial. A show call stores its callbacks
 * and starts the ad, or reports the error at once when none is ready; event handlers later take
 * the stored callbacks out, reset the state and call them. Failed interstitial and banner loads
 * are requested again after a delay. Handlers and timers reach the manager through a weak token
 * and do nothing once it is destroyed.
 */
#include "quorl/services/ads/AdNetworkManager.h"

#include <exception>
#include <utility>

#include "engine/rx/FrameSources.h"
#include "qn/config/BasicConfig.h"
#include "quorl/services/ServiceLog.h"
#include "quorl/services/ads/AdNetworkConfig.h"

namespace Quorl
{

using Services::AdError;
using Services::AdPlacement;

namespace
{

// Calls a caller's callback; an exception from it is logged, not passed on,
// so the manager's own state is always brought up to date.
void Call(const AdNetworkManager::Callback& callback, const char* what)
{
    if (!callback)
        return;
    try
    {
        callback();
    }
    catch (const std::exception& e)
    {
        Services::LogError(std::string("AdNetworkManager: the ") + what + " callback failed: " + e.what());
    }
    catch (...)
    {
        Services::LogError(std::string("AdNetworkManager: the ") + what + " callback failed");
    }
}

std::string ErrorLine(const char* event, const AdError& error)
{
    return std::string(event) + " code = " + std::to_string(error.Code) + " des = " + error.Description;
}

} // namespace

// self is a life token: it holds the manager's address and is owned by the manager, so weak
// pointers to it expire together with the manager.
AdNetworkManager::AdNetworkManager()
    : self(std::make_shared<AdNetworkManager*>(this))
{
}

// Releasing self is what silences the handlers still registered with the SDK; they are not removed
// from its lists.
AdNetworkManager::~AdNetworkManager() = default;

void AdNetworkManager::SetSdk(std::shared_ptr<Services::AdMediationSdk> value)
{
    sdk = std::move(value);
}

std::string AdNetworkManager::TestAppKey()
{
    const AdNetworkConfig* config = AdNetworkConfig::Instance();
    return config ? config->TestAppKey() : std::string();
}

std::string AdNetworkManager::AppKey()
{
    const AdNetworkConfig* config = AdNetworkConfig::Instance();
    return config ? config->AppKey() : std::string();
}

void AdNetworkManager::Initialize()
{
    // Nothing is marked yet, so Initialize can be called again once SetSdk has supplied an SDK.
    if (!sdk)
    {
        Services::LogError("AdNetworkManager: no ad-mediation SDK is installed; ads stay off for this run");
        return;
    }
    // A second run would subscribe the handlers twice, and one load failure would then add two
    // lines and schedule two retries.
    if (initialized)
    {
        Services::LogError("AdNetworkManager: Initialize was called again; the SDK is already initialised");
        return;
    }
    initialized = true;

    const QN::BasicConfig* basic = QN::BasicConfig::Instance();
    // Without a BasicConfig debug is false, so the production key is chosen.
    const bool debug = basic != nullptr && basic->IsDebugMode();

    sdk->SetClientSideCallbacks(true);
    sdk->Init(debug ? TestAppKey() : AppKey());
    sdk->ShouldTrackNetworkState(true);
    sdk->ValidateIntegration();
    SubscribeRewardedVideoEvents();
    // Subscribed before the first load is requested, so that its ready or failed event is not
    // missed.
    SubscribeInterstitialEvents();
    LoadInterstitialFromSdk();
    SubscribeBannerEvents();
}

// --- Event handlers -------------------------------------------------------

namespace
{
// A handler that reaches the manager only while it exists.
template <class... Args, class F> auto Weak(const std::shared_ptr<AdNetworkManager*>& self, F body)
{
    // Handlers with arguments must name the argument types in the call, because they cannot be
    // deduced from the lambda. The returned function keeps only a weak pointer, so the SDK's lists
    // do not prolong the token's life.
    return [weak = std::weak_ptr<AdNetworkManager*>(self), body](Args... args)
    {
        if (auto alive = weak.lock())
            body(**alive, args...);
    };
}
} // namespace

// Opened, availability, started, ended and clicked events only add a line. Closed, rewarded and
// show-failed consume callbacks: a video that is rewarded and then closed runs the reward callback
// and then the closed one, and the reverse order delivers both too.
void AdNetworkManager::SubscribeRewardedVideoEvents()
{
    auto& e = sdk->Events();
    e.RewardedVideoAdOpenedEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("RewardedVideoAdOpenedEvent"); }));
    e.RewardedVideoAdClosedEvent.Add(Weak(self,
                                          [](AdNetworkManager& m)
                                          {
                                              m.AddLine("RewardedVideoAdClosedEvent");
                                              // onRewardGet stays: a reward reported after the
                                              // closing still reaches the caller.
                                              Callback closed = std::move(m.onRewardClosed);
                                              // Emptied explicitly, because a moved-from
                                              // std::function has unspecified content.
                                              m.onRewardClosed = nullptr;
                                              m.onRewardError = nullptr;
                                              m.isRewardShowing = false;
                                              // Called last: the callback may start the next
                                              // video, whose new callbacks and showing flag would
                                              // be wiped by clearing done afterwards.
                                              Call(closed, "rewarded-video closed");
                                          }));
    e.RewardedVideoAvailabilityChangedEvent.Add(
        Weak<bool>(self,
                   [](AdNetworkManager& m, bool available)
                   {
                       m.AddLine(std::string("RewardedVideoAvailabilityChangedEvent value = ") +
                                 (available ? "True" : "False"));
                   }));
    e.RewardedVideoAdStartedEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("RewardedVideoAdStartedEvent"); }));
    e.RewardedVideoAdEndedEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("RewardedVideoAdEndedEvent"); }));
    e.RewardedVideoAdRewardedEvent.Add(Weak<const AdPlacement&>(
        self,
        [](AdNetworkManager& m, const AdPlacement& placement)
        {
            m.AddLine("RewardedVideoAdRewardedEvent amount = " + std::to_string(placement.RewardAmount) +
                      " name = " + placement.RewardName);
            Callback get = std::move(m.onRewardGet);
            m.onRewardGet = nullptr;
            // Once the reward has been reported, an error for this video is no longer passed on.
            m.onRewardError = nullptr;
            Call(get, "reward");
        }));
    e.RewardedVideoAdShowFailedEvent.Add(
        Weak<const AdError&>(self,
                             [](AdNetworkManager& m, const AdError& error)
                             {
                                 m.AddLine(ErrorLine("RewardedVideoAdShowFailedEvent", error));
                                 Callback failed = std::move(m.onRewardError);
                                 m.onRewardError = nullptr;
                                 m.onRewardGet = nullptr;
                                 m.isRewardShowing = false;
                                 Call(failed, "rewarded-video error");
                             }));
    e.RewardedVideoAdClickedEvent.Add(Weak<const AdPlacement&>(
        self, [](AdNetworkManager& m, const AdPlacement& placement)
        { m.AddLine("RewardedVideoAdClickedEvent name = " + placement.RewardName); }));
}

// Closing leads to an immediate reload, a load or show failure to a delayed one, so another
// interstitial is requested after each of these outcomes.
void AdNetworkManager::SubscribeInterstitialEvents()
{
    auto& e = sdk->Events();
    e.InterstitialAdReadyEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("InterstitialAdReadyEvent"); }));
    e.InterstitialAdLoadFailedEvent.Add(
        Weak<const AdError&>(self,
                             [](AdNetworkManager& m, const AdError& error)
                             {
                                 m.AddLine(ErrorLine("InterstitialAdLoadFailedEvent", error));
                                 // A repeated failure comes back to this handler, so attempts go
                                 // on at this interval until a load succeeds or the manager is
                                 // gone.
                                 m.After2Seconds(&AdNetworkManager::LoadInterstitialFromSdk);
                             }));
    e.InterstitialAdShowSucceededEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("InterstitialAdShowSucceededEvent"); }));
    e.InterstitialAdShowFailedEvent.Add(
        Weak<const AdError&>(self,
                             [](AdNetworkManager& m, const AdError& error)
                             {
                                 m.AddLine(ErrorLine("InterstitialAdShowFailedEvent", error));
                                 Callback failed = std::move(m.onInterstitialError);
                                 m.onInterstitialError = nullptr;
                                 m.onInterstitialClosed = nullptr;
                                 m.isInterstitialShowing = false;
                                 Call(failed, "interstitial error");
                                 m.After2Seconds(&AdNetworkManager::LoadInterstitialFromSdk);
                             }));
    e.InterstitialAdClickedEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("InterstitialAdClickedEvent"); }));
    e.InterstitialAdOpenedEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("InterstitialAdOpenedEvent"); }));
    e.InterstitialAdClosedEvent.Add(Weak(self,
                                         [](AdNetworkManager& m)
                                         {
                                             m.AddLine("InterstitialAdClosedEvent");
                                             // The next interstitial is on its way before the
                                             // caller moves on.
                                             m.LoadInterstitialFromSdk();
                                             Callback closed = std::move(m.onInterstitialClosed);
                                             m.onInterstitialClosed = nullptr;
                                             m.onInterstitialError = nullptr;
                                             m.isInterstitialShowing = false;
                                             Call(closed, "interstitial closed");
                                         }));
}

void AdNetworkManager::SubscribeBannerEvents()
{
    auto& e = sdk->Events();
    e.BannerAdLoadedEvent.Add(Weak(self,
                                   [](AdNetworkManager& m)
                                   {
                                       m.AddLine("BannerAdLoadedEvent");
                                       // Set before the callback runs, so that the callback can
                                       // already call ShowBanner.
                                       m.isCompletedLoadBanner = true;
                                       // Kept: a later reload calls it again.
                                       Callback loaded = m.onBannerLoaded;
                                       // The local copy stays valid if the callback calls
                                       // LoadBanner, which replaces onBannerLoaded while the
                                       // function is still running.
                                       Call(loaded, "banner loaded");
                                   }));
    e.BannerAdLoadFailedEvent.Add(
        Weak<const AdError&>(self,
                             [](AdNetworkManager& m, const AdError& error)
                             {
                                 m.AddLine(ErrorLine("BannerAdLoadFailedEvent", error));
                                 // RequestBannerLoad is used because LoadBanner would replace the
                                 // stored callback and clear the collected lines.
                                 m.After2Seconds(&AdNetworkManager::RequestBannerLoad);
                             }));
    e.BannerAdClickedEvent.Add(Weak(self, [](AdNetworkManager& m) { m.AddLine("BannerAdClickedEvent"); }));
    e.BannerAdScreenPresentedEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("BannerAdScreenPresentedEvent"); }));
    e.BannerAdScreenDismissedEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("BannerAdScreenDismissedEvent"); }));
    e.BannerAdLeftApplicationEvent.Add(
        Weak(self, [](AdNetworkManager& m) { m.AddLine("BannerAdLeftApplicationEvent"); }));
}

// Collects the event lines since the last LoadBanner, ShowInterstitial or ShowRewardVideo call,
// each of which empties the text first.
void AdNetworkManager::AddLine(const std::string& line)
{
    debutText += line;
    debutText += '\n';
}

void AdNetworkManager::After2Seconds(void (AdNetworkManager::*action)())
{
    // One-shot and never cancelled by a later call; the subscription ends by
    // itself when the timer completes.
    Engine::Rx::Timer(RetryDelaySeconds, true)
        .Subscribe(
            [weak = std::weak_ptr<AdNetworkManager*>(self), action](std::int64_t)
            {
                if (auto alive = weak.lock())
                    ((**alive).*action)();
            });
}

void AdNetworkManager::LoadInterstitialFromSdk()
{
    // SetSdk may have removed the SDK while a retry was waiting.
    if (sdk)
        sdk->LoadInterstitial();
}

void AdNetworkManager::RequestBannerLoad()
{
    if (sdk)
        sdk->LoadBanner(Services::BannerSize::Standard, Services::BannerPosition::Bottom);
}

// --- Operations -------------------------------------------------------------

void AdNetworkManager::LoadBanner(Callback onCompleted)
{
    // Until the loaded event sets it again, ShowBanner and HideBanner do nothing, even if an
    // earlier banner had loaded.
    isCompletedLoadBanner = false;
    onBannerLoaded = std::move(onCompleted);
    debutText.clear();
    RequestBannerLoad();
}

void AdNetworkManager::ShowBanner()
{
    // A call before the banner has loaded is ignored, not remembered, so the LoadBanner callback
    // is the earliest useful place for it.
    if (sdk && isCompletedLoadBanner)
        sdk->DisplayBanner();
}

void AdNetworkManager::HideBanner()
{
    if (sdk && isCompletedLoadBanner)
        sdk->HideBanner();
}

void AdNetworkManager::DeleteBanner()
{
    if (sdk)
        sdk->DestroyBanner();
    isCompletedLoadBanner = false;
}

// Either the SDK takes over and its closed or show-failed event runs the matching callback later,
// or the error callback runs before this method returns.
void AdNetworkManager::ShowInterstitial(Callback onInterstialClosed, Callback onError)
{
    onInterstitialClosed = std::move(onInterstialClosed);
    onInterstitialError = std::move(onError);
    debutText.clear();
    if (IsInterstitialValid())
    {
        // Set before the SDK call, as an event raised during that call may reset the flag, and
        // assigning it afterwards would undo that.
        isInterstitialShowing = true;
        sdk->ShowInterstitial();
        return;
    }
    // Both members are emptied before the call, so the error callback may call ShowInterstitial
    // again without its new callbacks being lost.
    Callback failed = std::move(onInterstitialError);
    onInterstitialError = nullptr;
    onInterstitialClosed = nullptr;
    Call(failed, "interstitial error");
}

// Reward and closing are separate events, so a video closed without a reward runs only onClosed.
// When no video is available just onError runs, before this method returns.
void AdNetworkManager::ShowRewardVideo(Callback onGet, Callback onError, Callback onClosed)
{
    onRewardGet = std::move(onGet);
    onRewardError = std::move(onError);
    onRewardClosed = std::move(onClosed);
    debutText.clear();
    if (IsRewardVideoValid())
    {
        isRewardShowing = true;
        sdk->ShowRewardedVideo();
        return;
    }
    // All three are dropped, so no later event can reach a caller that was already told of the
    // error.
    Callback failed = std::move(onRewardError);
    onRewardGet = nullptr;
    onRewardError = nullptr;
    onRewardClosed = nullptr;
    Call(failed, "rewarded-video error");
}

bool AdNetworkManager::IsInterstitialValid() const
{
    // The SDK is asked only if it exists and Initialize has run. Before that no handlers are
    // subscribed, and a show would never report its end.
    return sdk && initialized && sdk->IsInterstitialReady();
}

bool AdNetworkManager::IsRewardVideoValid() const
{
    // The same order of tests protects the null SDK and the missing handlers here.
    return sdk && initialized && sdk->IsRewardedVideoAvailable();
}

} // namespace Quorl
