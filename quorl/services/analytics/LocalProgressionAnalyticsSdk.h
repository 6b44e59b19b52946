#pragma once
// The progression-analytics service kept on this machine: design and
// progression events (and the custom dimension) go to the local analytics
// store (service "progression-analytics"). Events before Initialize are
// ignored, as the outside service ignores them.
#include <memory>
#include <string>

#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "quorl/services/analytics/ProgressionAnalyticsSdk.h"

namespace Quorl::Services
{

class LocalProgressionAnalyticsSdk : public ProgressionAnalyticsSdk
{
public:
    static constexpr const char* ServiceName = "progression-analytics";

    explicit LocalProgressionAnalyticsSdk(std::shared_ptr<AnalyticsEventStore> store);

    void Initialize() override { initialized = true; }
    void SetCustomDimension01(const std::string& dimension) override;
    void NewDesignEvent(const std::string& eventId) override;
    void NewProgressionEvent(ProgressionStatus status, const std::string& progression01) override;

    const std::string& CustomDimension01() const { return dimension01; }

private:
    void Record(const char* kind, const std::string& name, const std::string& value, const char* status);

    std::shared_ptr<AnalyticsEventStore> store;
    bool initialized = false;
    std::string dimension01;
};

} // namespace Quorl::Services
