#pragma once
// "HouseAdsSettings": how the house-ads service behaves, a configuration
// asset of the built-in resources. Load latency and failure rate can be
// overridden with QUORL_HOUSE_ADS_LOAD_LATENCY (seconds) and
// QUORL_HOUSE_ADS_FAILURE_RATE (0..1), to try the load retries by hand.
// Creatives are files below the content folder.
#include <memory>
#include <string>

#include "engine/assets/ConfigAsset.h"
#include "engine/core/FieldVisitor.h"

namespace Quorl::Services
{

struct HouseAdsSettings : Engine::ConfigAsset<HouseAdsSettings>
{
    static constexpr const char* ConfigName = "HouseAdsSettings";
    static constexpr const char* LoadLatencyVariable = "QUORL_HOUSE_ADS_LOAD_LATENCY";
    static constexpr const char* FailureRateVariable = "QUORL_HOUSE_ADS_FAILURE_RATE";

    float loadLatencySeconds = 0.5f;
    float failureRate = 0.f;
    float interstitialCountdownSeconds = 5.f;
    float rewardedDurationSeconds = 15.f;
    float rewardedRetrySeconds = 5.f;
    std::string rewardName = "Reward";
    int rewardAmount = 1;
    std::string bannerCreative = "Ads/banner.png";
    std::string interstitialCreative = "Ads/interstitial.png";
    std::string rewardedCreative = "Ads/rewarded.png";
    // Opened when a creative is clicked; empty opens nothing.
    std::string clickUrl;

    // The asset with the environment applied, or the defaults when it is
    // missing (logged).
    static HouseAdsSettings Current();
    // The environment overrides applied to `settings`; a malformed value is
    // logged and ignored.
    static void ApplyEnvironment(HouseAdsSettings& settings);

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("loadLatencySeconds", loadLatencySeconds);
        v.Field("failureRate", failureRate);
        v.Field("interstitialCountdownSeconds", interstitialCountdownSeconds);
        v.Field("rewardedDurationSeconds", rewardedDurationSeconds);
        v.Field("rewardedRetrySeconds", rewardedRetrySeconds);
        v.Field("rewardName", rewardName);
        v.Field("rewardAmount", rewardAmount);
        v.Field("bannerCreative", bannerCreative);
        v.Field("interstitialCreative", interstitialCreative);
        v.Field("rewardedCreative", rewardedCreative);
        v.Field("clickUrl", clickUrl);
    }
};

} // namespace Quorl::Services
