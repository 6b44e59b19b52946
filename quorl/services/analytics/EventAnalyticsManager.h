#pragma once
// EventAnalyticsManager: one send operation per game moment for the
// event-analytics service (named events with one string parameter).
//
// Initialize starts the SDK's asynchronous dependency check; the manager
// counts as initialised once the check reports the available status, which
// may happen on another thread. Every send returns at once, without effect,
// while the manager is not initialised: nothing is queued or retried. A send
// that throws is logged and swallowed.
#include <functional>
#include <memory>

#include "quorl/services/analytics/EventAnalyticsSdk.h"

namespace Quorl
{

class EventAnalyticsManager
{
public:
    enum class EventCategory
    {
        StageScene = 0,
        ResultScene = 1,
    };
    enum class ParameterNameType
    {
        ClearStage = 0,
        ResetStage = 1,
        Goal2048Stage = 2,
        NotGoal2048Stage = 3,
        ClickButton = 4,
    };
    enum class ParameterValueType
    {
        Reset = 0,
        Continue = 1,
    };

    // The value names, which are the event, parameter and value texts.
    static const char* ToString(EventCategory value);
    static const char* ToString(ParameterNameType value);
    static const char* ToString(ParameterValueType value);

    // Installs the SDK for the run (at start-up, or a fake in tests) and
    // starts over uninitialised; a dependency check still running for an
    // earlier SDK is ignored when it completes.
    static void Use(std::shared_ptr<Services::EventAnalyticsSdk> sdk);

    static bool IsInitialized();

    static void Initialize(std::function<void()> onInitialized = {}, std::function<void()> onError = {});

    static void SendBootEvent();
    static void SendClearStageEvent(int stageID);
    static void Send2048StageEvent(int stageID);
    static void SendNot2048StageEvent(int stageID);
    static void SendResetStageEvent(int stageID);
    static void SendResetEvent();
    static void SendContinueEvent();

private:
    static void Send(EventCategory category, ParameterNameType parameter, const std::string& value);
};

} // namespace Quorl
