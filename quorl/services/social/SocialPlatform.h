#pragma once
// The social-platform step of start-up: the installed SDK is initialised and
// its completion reports an app activation.
//
//     SocialPlatform::Use(std::make_shared<LocalSocialPlatformSdk>(store));
//     SocialPlatform::InitializeWithActivation();   // only when the debug flag is off
#include <memory>

#include "quorl/services/social/SocialPlatformSdk.h"

namespace Quorl
{

struct SocialPlatform
{
    static void Use(std::shared_ptr<Services::SocialPlatformSdk> sdk);
    static const std::shared_ptr<Services::SocialPlatformSdk>& Sdk();
    // Init with a completion that calls ActivateApp; logged and skipped when
    // no SDK is installed.
    static void InitializeWithActivation();
};

} // namespace Quorl
