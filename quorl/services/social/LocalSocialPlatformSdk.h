#pragma once
// The social-platform service kept on this machine: initialisation completes
// on the next frame, and app activations are recorded in the local analytics
// store (service "social-platform", kind "activation").
#include <functional>
#include <memory>

#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "quorl/services/social/SocialPlatformSdk.h"

namespace Quorl::Services
{

class LocalSocialPlatformSdk : public SocialPlatformSdk,
                               public std::enable_shared_from_this<LocalSocialPlatformSdk>
{
public:
    static constexpr const char* ServiceName = "social-platform";
    static constexpr const char* ActivationEventName = "activate_app";

    explicit LocalSocialPlatformSdk(std::shared_ptr<AnalyticsEventStore> store);

    void Init(std::function<void()> onInitComplete) override;
    bool IsInitialized() const override { return initialized; }
    void ActivateApp() override;

private:
    std::shared_ptr<AnalyticsEventStore> store;
    bool initialized = false;
};

} // namespace Quorl::Services
