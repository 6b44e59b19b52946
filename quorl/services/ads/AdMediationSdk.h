#pragma once
// The ad-mediation SDK as the game sees it: one agent object with the calls
// AdNetworkManager makes and the events it subscribes to. An implementation
// raises every event on the main thread and ends each show it started with
// exactly one closed or show-failed event.
#include <string>

#include "quorl/services/SdkEvent.h"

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
    SdkEvent<> RewardedVideoAdOpenedEvent;
    SdkEvent<> RewardedVideoAdClosedEvent;
    SdkEvent<bool> RewardedVideoAvailabilityChangedEvent;
    SdkEvent<> RewardedVideoAdStartedEvent;
    SdkEvent<> RewardedVideoAdEndedEvent;
    SdkEvent<const AdPlacement&> RewardedVideoAdRewardedEvent;
    SdkEvent<const AdError&> RewardedVideoAdShowFailedEvent;
    SdkEvent<const AdPlacement&> RewardedVideoAdClickedEvent;
    // Interstitial.
    SdkEvent<> InterstitialAdReadyEvent;
    SdkEvent<const AdError&> InterstitialAdLoadFailedEvent;
    SdkEvent<> InterstitialAdShowSucceededEvent;
    SdkEvent<const AdError&> InterstitialAdShowFailedEvent;
    SdkEvent<> InterstitialAdClickedEvent;
    SdkEvent<> InterstitialAdOpenedEvent;
    SdkEvent<> InterstitialAdClosedEvent;
    // Banner.
    SdkEvent<> BannerAdLoadedEvent;
    SdkEvent<const AdError&> BannerAdLoadFailedEvent;
    SdkEvent<> BannerAdClickedEvent;
    SdkEvent<> BannerAdScreenPresentedEvent;
    SdkEvent<> BannerAdScreenDismissedEvent;
    SdkEvent<> BannerAdLeftApplicationEvent;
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
