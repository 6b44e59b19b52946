/*
 * Builds the settings in layers: the struct's defaults, replaced whole by the configuration asset
 * when there is one, then two fields overridden from the environment. The work is done on a copy,
 * so the asset itself is unchanged.
 */
#include "quorl/services/ads/house/HouseAdsSettings.h"

#include <cstdlib>
#include <string>

#include "quorl/services/ServiceLog.h"

namespace Quorl::Services
{

namespace
{

void Override(float& value, const char* variable, float low, float high)
{
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0')
        return;
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    // The range test is negated so that NaN, which strtof accepts, fails it too. "0.5s" is refused
    // because end stops at the "s".
    if (end == text || *end != '\0' || !(parsed >= low && parsed <= high))
    {
        LogError(std::string("HouseAdsSettings: ") + variable + "=\"" + text + "\" is not a number from " +
                 std::to_string(low) + " to " + std::to_string(high) + "; the setting is kept");
        return;
    }
    value = parsed;
}

} // namespace

void HouseAdsSettings::ApplyEnvironment(HouseAdsSettings& settings)
{
    Override(settings.loadLatencySeconds, LoadLatencyVariable, 0.f, 600.f);
    Override(settings.failureRate, FailureRateVariable, 0.f, 1.f);
}

HouseAdsSettings HouseAdsSettings::Current()
{
    HouseAdsSettings settings;
    if (const HouseAdsSettings* asset = Instance())
        settings = *asset;
    ApplyEnvironment(settings);
    return settings;
}

} // namespace Quorl::Services
