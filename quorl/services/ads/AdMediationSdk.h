#pragma once
// The ad-mediation SDK as the game sees it: one agent object with the calls
// AdNetworkManager makes and the events it subscribes to. An implementation
// raises every event on the main thread and ends each show it started with
// exactly one closed or show-failed event. The events are Engine::Signal
// lists: a handler that throws is logged and the later handlers still run.
#include <string>

#include "engine/core/Signal.h"

namespace Quorl::Services
{

// An SDK error: its code and a description text.
struct AdError
{
    int Code = 0;
    std::string Description;
};

// The placement of a rewarded video: what the player gets for watching it.
struct AdPlacement
{
    std::string RewardName;
    int RewardAmount = 0;
};

enum class BannerSize
{
    Standard = 0, // the SDK's standard banner (320x50 canvas points)
};

enum class BannerPosition
{
    Bottom = 0,
    Top = 1,
};

struct AdMediationEvents
{
    // Rewarded video.
    Engine::Signal<> RewardedVideoAdOpenedEvent{"RewardedVideoAdOpenedEvent handler"};
    Engine::Signal<> RewardedVideoAdClosedEvent{"RewardedVideoAdClosedEvent handler"};
    Engine::Signal<bool> RewardedVideoAvailabilityChangedEvent{
        "RewardedVideoAvailabilityChangedEvent handler"};
    Engine::Signal<> RewardedVideoAdStartedEvent{"RewardedVideoAdStartedEvent handler"};
    Engine::Signal<> RewardedVideoAdEndedEvent{"RewardedVideoAdEndedEvent handler"};
    Engine::Signal<const AdPlacement&> RewardedVideoAdRewardedEvent{"RewardedVideoAdRewardedEvent handler"};
    Engine::Signal<const AdError&> RewardedVideoAdShowFailedEvent{"RewardedVideoAdShowFailedEvent handler"};
    Engine::Signal<const AdPlacement&> RewardedVideoAdClickedEvent{"RewardedVideoAdClickedEvent handler"};
    // Interstitial.
    Engine::Signal<> InterstitialAdReadyEvent{"InterstitialAdReadyEvent handler"};
    Engine::Signal<const AdError&> InterstitialAdLoadFailedEvent{"InterstitialAdLoadFailedEvent handler"};
    Engine::Signal<> InterstitialAdShowSucceededEvent{"InterstitialAdShowSucceededEvent handler"};
    Engine::Signal<const AdError&> InterstitialAdShowFailedEvent{"InterstitialAdShowFailedEvent handler"};
    Engine::Signal<> InterstitialAdClickedEvent{"InterstitialAdClickedEvent handler"};
    Engine::Signal<> InterstitialAdOpenedEvent{"InterstitialAdOpenedEvent handler"};
    Engine::Signal<> InterstitialAdClosedEvent{"InterstitialAdClosedEvent handler"};
    // Banner.
    Engine::Signal<> BannerAdLoadedEvent{"BannerAdLoadedEvent handler"};
    Engine::Signal<const AdError&> BannerAdLoadFailedEvent{"BannerAdLoadFailedEvent handler"};
    Engine::Signal<> BannerAdClickedEvent{"BannerAdClickedEvent handler"};
    Engine::Signal<> BannerAdScreenPresentedEvent{"BannerAdScreenPresentedEvent handler"};
    Engine::Signal<> BannerAdScreenDismissedEvent{"BannerAdScreenDismissedEvent handler"};
    Engine::Signal<> BannerAdLeftApplicationEvent{"BannerAdLeftApplicationEvent handler"};
};

class AdMediationSdk
{
public:
    virtual ~AdMediationSdk() = default;

    AdMediationEvents& Events() { return events; }

    // Configuration: events are delivered to the game's handlers.
    virtual void SetClientSideCallbacks(bool enabled) = 0;
    virtual void Init(const std::string& appKey) = 0;
    virtual void ShouldTrackNetworkState(bool track) = 0;
    virtual void ValidateIntegration() = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;

    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo() = 0;

    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;

private:
    AdMediationEvents events;
};

} // namespace Quorl::Services
