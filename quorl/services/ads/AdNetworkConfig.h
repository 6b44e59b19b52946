#pragma once
// "AdNetworkConfig": the ad-mediation app keys of the application's accounts,
// a configuration asset of the built-in resources. The environment variables
// QUORL_AD_TEST_APP_KEY and QUORL_AD_APP_KEY, when set, replace the keys of
// the asset, so a deployment can keep its own keys out of the content.
//
// The test key is 8 and the production key 9 lowercase hexadecimal
// characters; a key of another shape is reported when the asset is read.
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/ConfigAsset.h"
#include "engine/core/FieldVisitor.h"

namespace Quorl
{

class AdNetworkConfig : public Engine::ConfigAsset<AdNetworkConfig>
{
public:
    static constexpr const char* ConfigName = "AdNetworkConfig";
    static constexpr const char* TestAppKeyVariable = "QUORL_AD_TEST_APP_KEY";
    static constexpr const char* AppKeyVariable = "QUORL_AD_APP_KEY";
    static constexpr std::size_t TestAppKeyLength = 8;
    static constexpr std::size_t AppKeyLength = 9;

    // The cached asset with the environment applied; nullptr while the
    // resource is missing or malformed (logged naming the file).
    static AdNetworkConfig* Instance();
    // Replaces the cached asset, taken as it is (tests; nullptr reloads).
    static void SetInstance(std::shared_ptr<AdNetworkConfig> config);

    // `length` lowercase hexadecimal characters.
    static bool IsKeyShape(std::string_view key, std::size_t length);

    const std::string& TestAppKey() const { return testAppKey; }
    const std::string& AppKey() const { return appKey; }
    void SetTestAppKey(std::string value) { testAppKey = std::move(value); }
    void SetAppKey(std::string value) { appKey = std::move(value); }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("testAppKey", testAppKey);
        v.Field("appKey", appKey);
    }

private:
    std::string testAppKey;
    std::string appKey;
    bool environmentApplied = false;

    void ApplyEnvironment();
};

} // namespace Quorl
