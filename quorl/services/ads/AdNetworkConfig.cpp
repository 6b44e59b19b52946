/*
 * Loads the ad keys, lets environment variables override them once per asset and reports keys of
 * the wrong shape. Instance() runs these steps on the first successful access, while SetInstance
 * marks its asset as already done, so a replacement keeps its own keys.
 */
#include "quorl/services/ads/AdNetworkConfig.h"

#include <cstdlib>

#include "quorl/services/ServiceLog.h"

namespace Quorl
{

namespace
{

void CheckShape(const std::string& key, std::size_t length, const char* field, const char* variable)
{
    if (AdNetworkConfig::IsKeyShape(key, length))
        return;
    // The key itself stays out of the log.
    Services::LogError(std::string("AdNetworkConfig: ") + field + " must be " + std::to_string(length) +
                       " lowercase hexadecimal characters (found " + std::to_string(key.size()) +
                       " characters); fix content/Resources/AdNetworkConfig.json or set " + variable);
}

} // namespace

bool AdNetworkConfig::IsKeyShape(std::string_view key, std::size_t length)
{
    // With length 8, eight characters from 0-9 and a-f pass, while seven of them or an uppercase A
    // fail.
    if (key.size() != length)
        return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

void AdNetworkConfig::ApplyEnvironment()
{
    if (environmentApplied)
        return;
    environmentApplied = true;
    // A variable set to nothing counts as unset and leaves the asset's key.
    if (const char* key = std::getenv(TestAppKeyVariable); key != nullptr && *key != '\0')
        testAppKey = key;
    if (const char* key = std::getenv(AppKeyVariable); key != nullptr && *key != '\0')
        appKey = key;
    // Checked after the override, so the key in use is judged; a bad one is only logged.
    CheckShape(testAppKey, TestAppKeyLength, "testAppKey", TestAppKeyVariable);
    CheckShape(appKey, AppKeyLength, "appKey", AppKeyVariable);
}

AdNetworkConfig* AdNetworkConfig::Instance()
{
    AdNetworkConfig* config = Engine::ConfigAsset<AdNetworkConfig>::Instance();
    if (config != nullptr)
        config->ApplyEnvironment();
    return config;
}

void AdNetworkConfig::SetInstance(std::shared_ptr<AdNetworkConfig> config)
{
    if (config)
        config->environmentApplied = true;
    Engine::ConfigAsset<AdNetworkConfig>::SetInstance(std::move(config));
}

} // namespace Quorl
