#pragma once
// AdNetworkManager: the game's one contact with the ad-mediation SDK. It
// initialises the SDK with the application's key, keeps a banner at the
// bottom of the screen and an interstitial loaded, shows interstitials and
// rewarded videos on request, turns the SDK's events into the caller's
// callbacks, retries failed loads every 2 seconds and writes one line of
// `DebutText` per SDK event.
//
//     auto* ads = AdNetworkManager::Instance();
//     ads->SetSdk(std::make_shared<HouseAdsSdk>(...));   // once, before Initialize
//     ads->Initialize();
//     ads->LoadBanner([] { ... });
//     ads->ShowInterstitial(onClosed, onError);          // onError at once when none is ready
//
// Everything runs on the main thread. Callbacks take no parameters and may be
// empty; an exception thrown by one is logged and the manager goes on.
#include <functional>
#include <memory>
#include <string>

#include "qn/core/SingletonClass.h"
#include "quorl/services/ads/AdMediationSdk.h"

namespace Quorl
{

class AdNetworkManager : public QN::SingletonClass<AdNetworkManager>
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::AdNetworkManager";
    // Delay of every load retry after a failure.
    static constexpr float RetryDelaySeconds = 2.f;

    using Callback = std::function<void()>;

    AdNetworkManager();
    ~AdNetworkManager() override;
    AdNetworkManager(const AdNetworkManager&) = delete;
    AdNetworkManager& operator=(const AdNetworkManager&) = delete;

    // The SDK the manager drives; set before Initialize.
    void SetSdk(std::shared_ptr<Services::AdMediationSdk> sdk);
    const std::shared_ptr<Services::AdMediationSdk>& Sdk() const { return sdk; }

    // The app keys, from the "AdNetworkConfig" setting (empty when it is missing).
    static std::string TestAppKey();
    static std::string AppKey();

    void Initialize();
    void LoadBanner(Callback onCompleted = {});
    void ShowBanner();
    void HideBanner();
    void DeleteBanner();
    void ShowInterstitial(Callback onInterstialClosed, Callback onError);
    void ShowRewardVideo(Callback onRewardGet, Callback onError, Callback onRewardClosed);

    bool IsInterstitialValid() const;
    bool IsRewardVideoValid() const;
    bool IsInterstitialShowing() const { return isInterstitialShowing; }
    bool IsRewardShowing() const { return isRewardShowing; }
    bool IsCompletedLoadBanner() const { return isCompletedLoadBanner; }
    const std::string& DebutText() const { return debutText; }
    bool CanAdShowMode() const { return canAdShowMode; }
    void SetCanAdShowMode(bool value) { canAdShowMode = value; }

private:
    void SubscribeRewardedVideoEvents();
    void SubscribeInterstitialEvents();
    void SubscribeBannerEvents();
    void AddLine(const std::string& line);
    void RequestBannerLoad();
    // Runs `action` RetryDelaySeconds later on the main thread, unless the
    // manager is gone by then.
    void After2Seconds(void (AdNetworkManager::*action)());
    void LoadInterstitialFromSdk();

    std::shared_ptr<Services::AdMediationSdk> sdk;
    bool initialized = false;

    Callback onRewardGet;
    Callback onRewardError;
    Callback onRewardClosed;
    Callback onInterstitialError;
    Callback onInterstitialClosed;
    Callback onBannerLoaded;
    bool isCompletedLoadBanner = false;
    bool isRewardShowing = false;
    bool isInterstitialShowing = false;
    std::string debutText;
    bool canAdShowMode = true;

    // Pending retries and SDK handlers hold this weakly.
    std::shared_ptr<AdNetworkManager*> self;
};

} // namespace Quorl
