#include "quorl/services/analytics/LocalEventAnalyticsSdk.h"

#include <exception>
#include <system_error>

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
    auto check = [store = store, continuation = std::move(continuation)]
    {
        const DependencyStatus status = store && store->WaitUntilOpen() ? DependencyStatus::Available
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
    };
    {
        std::lock_guard lock(checksMutex);
        try
        {
            checks.emplace_back(check);
            return;
        }
        catch (const std::system_error&)
        {
            // No thread can start here (the browser build): the store is
            // already open or broken, so the check answers at once, below.
        }
    }
    check();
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
