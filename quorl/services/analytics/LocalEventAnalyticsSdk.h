#pragma once
// The event-analytics service kept on this machine: events go to the local
// analytics store (service "event-analytics"). Its dependency check runs on
// a thread of its own, waits for the store to open and reports Available, or
// UnavailableOther when the store cannot take events.
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "quorl/services/analytics/EventAnalyticsSdk.h"

namespace Quorl::Services
{

class LocalEventAnalyticsSdk : public EventAnalyticsSdk
{
public:
    static constexpr const char* ServiceName = "event-analytics";

    explicit LocalEventAnalyticsSdk(std::shared_ptr<AnalyticsEventStore> store);
    ~LocalEventAnalyticsSdk() override; // waits for a check still running on another thread

    std::string Name() const override { return "LocalEventAnalytics"; }
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::string& parameterValue) override;

private:
    std::shared_ptr<AnalyticsEventStore> store;
    std::mutex checksMutex;
    std::vector<std::thread> checks;
};

} // namespace Quorl::Services
