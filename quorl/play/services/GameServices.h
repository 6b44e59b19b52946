#pragma once
// The outside services the gameplay reports to: the two analytics services
// and the interstitial advertisement. The services layer implements these
// interfaces and installs its objects with GameServices::Install at start-up;
// tests install fakes. Until something is installed, calls are dropped with
// one log line each and no advertisement is ever shown.
#include <functional>
#include <memory>

namespace Quorl::Game
{

// The event-analytics service (EventAnalyticsManager).
class IEventAnalytics
{
public:
    virtual ~IEventAnalytics() = default;
    virtual void SendContinueEvent() = 0;
    virtual void Send2048StageEvent(int stageId) = 0;
    virtual void SendNot2048StageEvent(int stageId) = 0;
    virtual void SendClearStageEvent(int stageId) = 0;
    virtual void SendResetEvent() = 0;
};

// The progression-analytics service (ProgressionAnalyticsManager).
class IProgressionAnalytics
{
public:
    virtual ~IProgressionAnalytics() = default;
    virtual void SendContinueEvent() = 0;
    virtual void Send2048StageEvent(int stageId) = 0;
    virtual void SendNot2048StageEvent(int stageId) = 0;
    virtual void SendClearStageEvent(int stageId) = 0;
    virtual void SendResetButtonEvent() = 0;
};

// The interstitial part of the ad network manager (AdNetworkManager).
class IInterstitialAds
{
public:
    virtual ~IInterstitialAds() = default;
    // Whether advertisements may be shown at all.
    virtual bool CanAdShowMode() const = 0;
    // Shows one interstitial; exactly one of the callbacks runs when it is
    // over (either may be empty), on the main thread.
    virtual void ShowInterstitial(std::function<void()> onClosed, std::function<void()> onError) = 0;
};

struct GameServices
{
    static void Install(std::shared_ptr<IEventAnalytics> eventAnalytics,
                        std::shared_ptr<IProgressionAnalytics> progressionAnalytics,
                        std::shared_ptr<IInterstitialAds> ads);
    // Back to nothing installed.
    static void Reset();

    // Never null: the installed service or the one that drops calls.
    static IEventAnalytics& EventAnalytics();
    static IProgressionAnalytics& ProgressionAnalytics();
    static IInterstitialAds& Ads();
};

} // namespace Quorl::Game
