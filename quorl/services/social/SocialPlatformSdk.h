#pragma once
// The social-platform SDK as the game sees it: initialisation with a
// completion callback, and the app-activation report made from it.
#include <functional>

namespace Quorl::Services
{

class SocialPlatformSdk
{
public:
    virtual ~SocialPlatformSdk() = default;

    // Starts the initialisation; `onInitComplete` runs on the main thread once
    // the SDK is ready.
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual bool IsInitialized() const = 0;
    // Reports that the app was activated (opened).
    virtual void ActivateApp() = 0;
};

} // namespace Quorl::Services
