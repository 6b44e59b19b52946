#pragma once
// ProgressionAnalyticsManager: one send operation per game moment for the
// progression-analytics service. Each send writes a design event, then a
// progression event. Sends return at once while Initialize has not run.
// Main thread only.
#include <memory>
#include <string>

#include "quorl/services/analytics/ProgressionAnalyticsSdk.h"

namespace Quorl
{

class ProgressionAnalyticsManager
{
public:
    // Installs the SDK for the run (start-up, or a fake in tests) and starts
    // over uninitialised.
    static void Use(std::shared_ptr<Services::ProgressionAnalyticsSdk> sdk);

    static bool IsInitialized() { return isInitialized; }

    static void Initialize();
    static void SetDimension(const std::string& dimension);

    static void SendBootEvent();
    static void SendClearStageEvent(int stageID);
    static void Send2048StageEvent(int stageID);
    static void SendNot2048StageEvent(int stageID);
    static void SendResetStageEvent(int stageID);
    static void SendResetButtonEvent();
    static void SendContinueEvent();

private:
    static void Send(const std::string& designEvent, Services::ProgressionStatus status,
                     const std::string& progression);
    // "<design prefix><name>_{stage:D2}" and "<name>_{stage:D2}".
    static void SendStage(const char* name, Services::ProgressionStatus status, int stageID);

    static inline bool isInitialized = false;
    static inline std::shared_ptr<Services::ProgressionAnalyticsSdk> sdk;
};

} // namespace Quorl
