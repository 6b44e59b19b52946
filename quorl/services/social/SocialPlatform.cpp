/*
 * Holds one process-wide social-platform SDK and chains its initialisation to an activation
 * report. Use must come before InitializeWithActivation, which otherwise logs an error and does
 * nothing.
 */
#include "quorl/services/social/SocialPlatform.h"

#include <exception>
#include <string>

#include "quorl/services/ServiceLog.h"

namespace Quorl
{

namespace
{
std::shared_ptr<Services::SocialPlatformSdk> installed;
}

void SocialPlatform::Use(std::shared_ptr<Services::SocialPlatformSdk> sdk)
{
    installed = std::move(sdk);
}

const std::shared_ptr<Services::SocialPlatformSdk>& SocialPlatform::Sdk()
{
    return installed;
}

void SocialPlatform::InitializeWithActivation()
{
    if (!installed)
    {
        Services::LogError(
            "SocialPlatform: no social-platform SDK is installed; the app activation is not reported");
        return;
    }
    // A strong capture would let an SDK that stores this callback own itself. If the SDK is gone
    // by completion, the activation is silently skipped.
    std::weak_ptr<Services::SocialPlatformSdk> weak = installed;
    installed->Init(
        [weak]
        {
            auto sdk = weak.lock();
            if (!sdk)
                return;
            try
            {
                sdk->ActivateApp();
            }
            catch (const std::exception& e)
            {
                Services::LogError(std::string("SocialPlatform: reporting the app activation failed: ") +
                                   e.what());
            }
        });
}

} // namespace Quorl
