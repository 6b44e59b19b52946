#pragma once
// The progression-analytics SDK as the game sees it: design events and
// progression events with a start or complete status, and one custom
// dimension. Its keys and settings are the SDK's own.
#include <string>

namespace Quorl::Services
{

enum class ProgressionStatus
{
    Undefined = 0,
    Start = 1,
    Complete = 2,
    Fail = 3,
};

const char* ToString(ProgressionStatus status);

class ProgressionAnalyticsSdk
{
public:
    virtual ~ProgressionAnalyticsSdk() = default;

    virtual void Initialize() = 0;
    virtual void SetCustomDimension01(const std::string& dimension) = 0;
    virtual void NewDesignEvent(const std::string& eventId) = 0;
    virtual void NewProgressionEvent(ProgressionStatus status, const std::string& progression01) = 0;
};

} // namespace Quorl::Services
