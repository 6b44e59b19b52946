/*
 * Chooses the names and the status for each game moment and passes them to the installed
 * progression SDK. Stage moments go through SendStage, which adds the stage number, while the
 * others give Send fixed texts. Use must come before Initialize; from then on the flag alone is
 * tested before the SDK is used.
 */
#include "quorl/services/analytics/ProgressionAnalyticsManager.h"

#include "qn/core/format/Format.h"
#include "quorl/services/ServiceLog.h"

namespace Quorl
{

using Services::ProgressionStatus;

const char* Services::ToString(ProgressionStatus status)
{
    switch (status)
    {
    case ProgressionStatus::Undefined:
        return "Undefined";
    case ProgressionStatus::Start:
        return "Start";
    case ProgressionStatus::Complete:
        return "Complete";
    case ProgressionStatus::Fail:
        return "Fail";
    }
    return "";
}

void ProgressionAnalyticsManager::Use(std::shared_ptr<Services::ProgressionAnalyticsSdk> value)
{
    sdk = std::move(value);
    // Cleared with each swap, so that a set flag implies a non-null sdk; the sends rely on this
    // and do not test the pointer.
    isInitialized = false;
}

void ProgressionAnalyticsManager::Initialize()
{
    if (!sdk)
    {
        Services::LogError(
            "ProgressionAnalyticsManager: no progression-analytics SDK is installed; its events are dropped");
        return;
    }
    sdk->Initialize();
    // Set last: if the SDK's Initialize throws, the sends stay off.
    isInitialized = true;
}

void ProgressionAnalyticsManager::SetDimension(const std::string& dimension)
{
    if (isInitialized)
        sdk->SetCustomDimension01(dimension);
}

void ProgressionAnalyticsManager::Send(const std::string& designEvent, ProgressionStatus status,
                                       const std::string& progression)
{
    if (!isInitialized)
        return;
    sdk->NewDesignEvent(designEvent);
    sdk->NewProgressionEvent(status, progression);
}

void ProgressionAnalyticsManager::SendStage(const char* name, ProgressionStatus status, int stageID)
{
    // Send tests the flag as well; returning here spares building the names.
    if (!isInitialized)
        return;
    // D2 pads to at least two digits: "ClearStage" with stage 7 gives "ClearStage_07" and the
    // design event "StageScene:ClearStage_07", while stage 123 gives "ClearStage_123".
    const std::string progression = QN::Format("{0}_{1:D2}", name, stageID);
    Send("StageScene:" + progression, status, progression);
}

void ProgressionAnalyticsManager::SendBootEvent()
{
    Send("Boot", ProgressionStatus::Start, "BootProgress");
}

void ProgressionAnalyticsManager::SendClearStageEvent(int stageID)
{
    SendStage("ClearStage", ProgressionStatus::Complete, stageID);
}

void ProgressionAnalyticsManager::Send2048StageEvent(int stageID)
{
    SendStage("2048Stage", ProgressionStatus::Complete, stageID);
}

void ProgressionAnalyticsManager::SendNot2048StageEvent(int stageID)
{
    // The status is Complete here as well; what tells this outcome from the 2048 one is the name.
    SendStage("Not2048Stage", ProgressionStatus::Complete, stageID);
}

void ProgressionAnalyticsManager::SendResetStageEvent(int stageID)
{
    SendStage("ResetStage", ProgressionStatus::Complete, stageID);
}

void ProgressionAnalyticsManager::SendResetButtonEvent()
{
    Send("ResetButton", ProgressionStatus::Start, "ResetButton");
}

void ProgressionAnalyticsManager::SendContinueEvent()
{
    Send("SendContinue", ProgressionStatus::Start, "SendContinue");
}

} // namespace Quorl
