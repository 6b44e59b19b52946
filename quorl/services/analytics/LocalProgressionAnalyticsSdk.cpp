/*
 * Turns design events, progression events and the custom dimension into rows for the shared event
 * store. They all pass through Record, which drops them until Initialize has set the flag.
 */
#include "quorl/services/analytics/LocalProgressionAnalyticsSdk.h"

namespace Quorl::Services
{

LocalProgressionAnalyticsSdk::LocalProgressionAnalyticsSdk(std::shared_ptr<AnalyticsEventStore> store)
    : store(std::move(store))
{
}

void LocalProgressionAnalyticsSdk::Record(const char* kind, const std::string& name, const std::string& value,
                                          const char* status)
{
    if (!initialized)
        return;
    // Time is filled in at construction, so the row carries the moment of the call, not of the
    // later write.
    AnalyticsEvent event;
    event.Service = ServiceName;
    event.Kind = kind;
    event.Name = name;
    event.Value = value;
    event.ProgressionStatus = status;
    store->Append(std::move(event));
}

void LocalProgressionAnalyticsSdk::SetCustomDimension01(const std::string& dimension)
{
    // Record tests the flag too; this test keeps dimension01 unchanged before Initialize.
    if (!initialized)
        return;
    dimension01 = dimension;
    Record("dimension", "custom01", dimension, "");
}

void LocalProgressionAnalyticsSdk::NewDesignEvent(const std::string& eventId)
{
    Record("design", eventId, "", "");
}

void LocalProgressionAnalyticsSdk::NewProgressionEvent(ProgressionStatus status,
                                                       const std::string& progression01)
{
    Record("progression", progression01, "", ToString(status));
}

} // namespace Quorl::Services
