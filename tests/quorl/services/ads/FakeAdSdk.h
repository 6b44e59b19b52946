/*
 * Turns each command of the mediation interface into one text entry in Calls, while the readiness
 * queries only return flags and leave no entry. A test sets the flags, lets the code under test
 * run, then checks the order in Calls or a number through Count. No method here changes a flag or
 * raises an event by itself.
 */
#pragma once
// A scripted ad-mediation SDK for the manager's tests: records every call in
// order and raises events when the test says so.
#include <string>
#include <vector>

#include "quorl/services/ads/AdMediationSdk.h"

namespace Quorl::Testing
{

class FakeAdSdk : public Services::AdMediationSdk
{
public:
    std::vector<std::string> Calls;
    bool InterstitialReady = false;
    bool RewardedAvailable = false;

    // Matches the whole text, so arguments count too: after Init("k"), Count("Init k") is 1 and
    // Count("Init") is 0.
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : Calls)
            n += c == call;
        return n;
    }

    void SetClientSideCallbacks(bool enabled) override
    {
        Calls.push_back(enabled ? "ClientSideCallbacks" : "NoClientSideCallbacks");
    }
    void Init(const std::string& appKey) override { Calls.push_back("Init " + appKey); }
    void ShouldTrackNetworkState(bool track) override
    {
        Calls.push_back(track ? "TrackNetworkState" : "NoTrackNetworkState");
    }
    void ValidateIntegration() override { Calls.push_back("ValidateIntegration"); }
    void LoadInterstitial() override { Calls.push_back("LoadInterstitial"); }
    bool IsInterstitialReady() override { return InterstitialReady; }
    void ShowInterstitial() override { Calls.push_back("ShowInterstitial"); }
    bool IsRewardedVideoAvailable() override { return RewardedAvailable; }
    void ShowRewardedVideo() override { Calls.push_back("ShowRewardedVideo"); }
    void LoadBanner(Services::BannerSize size, Services::BannerPosition position) override
    {
        // Another size or position gets a different text, so a wrong request leaves
        // Count("LoadBanner") at 0.
        Calls.push_back(size == Services::BannerSize::Standard && position == Services::BannerPosition::Bottom
                            ? "LoadBanner"
                            : "LoadBanner (other size or position)");
    }
    void DisplayBanner() override { Calls.push_back("DisplayBanner"); }
    void HideBanner() override { Calls.push_back("HideBanner"); }
    void DestroyBanner() override { Calls.push_back("DestroyBanner"); }
};

} // namespace Quorl::Testing
