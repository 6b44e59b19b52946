#pragma once
// The event-analytics SDK as the game sees it: an asynchronous dependency
// check, then named events with no parameter or with one string parameter.
#include <functional>
#include <string>

namespace Quorl::Services
{

// The outcome of the dependency check; only Available lets the SDK be used.
enum class DependencyStatus
{
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

class EventAnalyticsSdk
{
public:
    // The SDK's predefined event for the app being opened.
    static constexpr const char* EventAppOpen = "app_open";

    virtual ~EventAnalyticsSdk() = default;

    // The SDK's name, as log lines show it.
    virtual std::string Name() const = 0;

    // Starts the check and returns; `continuation` runs once with the status,
    // on whatever thread the check completes on (often not the main thread).
    // The SDK is not destroyed while it runs: its destructor waits for it.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) = 0;

    // Both may be called from any thread; they may throw.
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName,
                          const std::string& parameterValue) = 0;
};

} // namespace Quorl::Services
