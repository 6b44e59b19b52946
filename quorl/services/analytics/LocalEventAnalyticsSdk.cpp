#include "quorl/services/analytics/LocalEventAnalyticsSdk.h"

#include <exception>

#include "quorl/services/ServiceLog.h"

namespace Quorl::Services
{

LocalEventAnalyticsSdk::LocalEventAnalyticsSdk(std::shared_ptr<AnalyticsEventStore> store)
    : store(std::move(store))
{
}

LocalEventAnalyticsSdk::~LocalEventAnalyticsSdk()
{
    std::lock_guard lock(checksMutex);
    for (auto& check : checks)
    {
        if (!check.joinable())
            continue;
        // A thread cannot wait for itself: should a continuation hold the
        // last reference (the wrappers keep none), its thread runs on alone.
        if (check.get_id() == std::this_thread::get_id())
            check.detach();
        else
            check.join();
    }
}

void LocalEventAnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation)
{
    std::lock_guard lock(checksMutex);
    checks.emplace_back(
        [store = store, continuation = std::move(continuation)]
        {
            const DependencyStatus status = store && store->WaitUntilOpen()
                                                ? DependencyStatus::Available
                                                : DependencyStatus::UnavailableOther;
            if (!continuation)
                return;
            try
            {
                continuation(status);
            }
            catch (const std::exception& e)
            {
                LogError(std::string("LocalEventAnalytics: the dependency-check continuation failed: ") +
                         e.what());
            }
        });
}

void LocalEventAnalyticsSdk::LogEvent(const std::string& name)
{
    AnalyticsEvent event;
    event.Service = ServiceName;
    event.Kind = "event";
    event.Name = name;
    store->Append(std::move(event));
}

void LocalEventAnalyticsSdk::LogEvent(const std::string& name, const std::string& parameterName,
                                      const std::string& parameterValue)
{
    AnalyticsEvent event;
    event.Service = ServiceName;
    event.Kind = "event";
    event.Name = name;
    event.ParameterName = parameterName;
    event.Value = parameterValue;
    store->Append(std::move(event));
}

} // namespace Quorl::Services
