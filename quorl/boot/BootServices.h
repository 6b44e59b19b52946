#pragma once
// The outside services the boot sequence starts, as hooks the services'
// module installs before the game runs (tracking consent, advertising, the
// two analytics services and the social-platform SDK). A hook left empty is
// a service this build does not have: the boot sequence skips it with one
// log line and goes on.
#include <functional>

namespace Quorl
{

struct BootServices
{
    using Callback = std::function<void()>;

    // Asks for tracking consent; `onCompleted` runs once it is settled (at
    // once where the platform has no prompt).
    std::function<void(Callback onCompleted)> InitializeTrackingConsent;
    std::function<void()> InitializeAdNetwork;
    // `onLoaded` runs when the banner has loaded.
    std::function<void(Callback onLoaded)> LoadBanner;
    // `onInitialized` runs when the service reports readiness, possibly later.
    std::function<void(Callback onInitialized)> InitializeEventAnalytics;
    std::function<void()> SendEventAnalyticsBootEvent;
    // Social-platform SDK (only started with the debug flag off).
    std::function<void(Callback onInitialized)> InitializeSocialSdk;
    std::function<void()> ReportAppActivation;
    std::function<void()> InitializeProgressionAnalytics;
    std::function<void()> SendProgressionBootEvent;

    // The installed hooks (all empty until Install).
    static BootServices& Current();
    static void Install(BootServices services);
};

} // namespace Quorl
