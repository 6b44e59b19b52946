/*
 * Turns game moments into event, parameter and value texts and hands them to the installed
 * event-analytics SDK. The SDK pointer, the ready flag and a generation number are shared by the
 * whole process. Use installs an SDK, then Initialize starts its check, and the flag set by a
 * successful check is what lets the sends through. Each send takes its own reference to the SDK
 * and ends exceptions in the log, so game code need not handle them.
 */
#include "quorl/services/analytics/EventAnalyticsManager.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "quorl/services/ServiceLog.h"

namespace Quorl
{

using Services::DependencyStatus;
using Services::EventAnalyticsSdk;

namespace
{

// The flag is written where the SDK's check completes and read by sends on
// the main thread; the SDK pointer is only replaced by Use.
std::atomic<bool> isInitialized{false};
// Raised by each Use, so that a check can tell whether the SDK it was started for has been
// replaced since.
std::atomic<std::uint64_t> generation{0};
std::mutex sdkMutex;
std::shared_ptr<EventAnalyticsSdk> installedSdk;

// Returns a copy of the pointer, made under the lock. The caller's copy keeps the SDK alive
// through its call even if Use swaps it out meanwhile.
std::shared_ptr<EventAnalyticsSdk> CurrentSdk()
{
    std::lock_guard lock(sdkMutex);
    return installedSdk;
}

// An empty callback is skipped. A std::exception from the callback becomes a log line naming it
// through `what`, so it does not travel on into the SDK code that ran the continuation.
void CallGuarded(const std::function<void()>& callback, const char* what)
{
    if (!callback)
        return;
    try
    {
        callback();
    }
    catch (const std::exception& e)
    {
        Services::LogError(std::string("EventAnalyticsManager: the ") + what +
                           " callback failed: " + e.what());
    }
}

} // namespace

const char* EventAnalyticsManager::ToString(EventCategory value)
{
    switch (value)
    {
    case EventCategory::StageScene:
        return "StageScene";
    case EventCategory::ResultScene:
        return "ResultScene";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "";
}

const char* EventAnalyticsManager::ToString(ParameterNameType value)
{
    switch (value)
    {
    case ParameterNameType::ClearStage:
        return "ClearStage";
    case ParameterNameType::ResetStage:
        return "ResetStage";
    case ParameterNameType::Goal2048Stage:
        return "Goal2048Stage";
    case ParameterNameType::NotGoal2048Stage:
        return "NotGoal2048Stage";
    case ParameterNameType::ClickButton:
        return "ClickButton";
    }
    return "";
}

const char* EventAnalyticsManager::ToString(ParameterValueType value)
{
    switch (value)
    {
    case ParameterValueType::Reset:
        return "Reset";
    case ParameterValueType::Continue:
        return "Continue";
    }
    return "";
}

void EventAnalyticsManager::Use(std::shared_ptr<EventAnalyticsSdk> sdk)
{
    std::shared_ptr<EventAnalyticsSdk> previous;
    {
        std::lock_guard lock(sdkMutex);
        previous = std::exchange(installedSdk, std::move(sdk));
        ++generation;
        isInitialized = false;
    }
    // Dropped outside the lock: its destructor waits for a check still
    // running, whose continuation may send (and so read the SDK) meanwhile.
    previous.reset();
}

bool EventAnalyticsManager::IsInitialized()
{
    return isInitialized;
}

void EventAnalyticsManager::Initialize(std::function<void()> onInitialized, std::function<void()> onError)
{
    auto sdk = CurrentSdk();
    if (!sdk)
    {
        Services::LogError(
            "EventAnalyticsManager: no event-analytics SDK is installed; its events are dropped");
        CallGuarded(onError, "error");
        return;
    }
    // Read before the check starts, so a Use during the check makes the numbers differ.
    const std::uint64_t started = generation;
    // The continuation keeps no reference: the SDK outlives its running
    // continuation (its destructor waits for it), and holding one would let
    // the last reference, and with it the SDK, go on the check's own thread.
    EventAnalyticsSdk* const checked = sdk.get();
    // The continuation may run on this thread before the call returns, as LocalEventAnalyticsSdk
    // does where no thread can start. sdkMutex must therefore not be held here: a send made from a
    // callback locks it again through CurrentSdk.
    checked->CheckAndFixDependenciesAsync(
        [sdk = checked, started, onInitialized, onError](DependencyStatus status)
        {
            // With `started` at 1, a later Use raises generation to 2, and this result is then
            // dropped without setting the flag or running either callback.
            if (generation != started)
                return;
            const std::string name = sdk->Name();
            if (status != DependencyStatus::Available)
            {
                // The status is logged as its number; UnavailableOther, for example, shows as 7.
                Services::LogError(name + " initialization failed: dependency status " +
                                   std::to_string(static_cast<int>(status)));
                CallGuarded(onError, "error");
                return;
            }
            // Set before onInitialized runs, so that events sent from that callback already pass
            // the check in Send.
            isInitialized = true;
            Services::Log(name + " initialized");
            try
            {
                // A failure here is only logged: the manager stays initialised and onInitialized
                // still runs.
                sdk->LogEvent(EventAnalyticsSdk::EventAppOpen);
            }
            catch (const std::exception& e)
            {
                Services::LogError(name + ": logging the app-open event failed");
                Services::LogError(e.what());
            }
            catch (...)
            {
                Services::LogError(name + ": logging the app-open event failed");
                Services::LogError("unknown exception");
            }
            CallGuarded(onInitialized, "initialized");
        });
}

void EventAnalyticsManager::SendBootEvent()
{
    if (!isInitialized)
        return;
    // The flag and the pointer are read separately, and Use may install a null SDK between the two
    // reads, hence the second test.
    auto sdk = CurrentSdk();
    if (!sdk)
        return;
    const std::string name = sdk->Name();
    try
    {
        // The two log texts say "before sending Boot" and "after sending Boot". If LogEvent
        // throws, the second is missing and the error line stands in its place.
        Services::Log("●" + name + "\u3000Boot送信前");
        sdk->LogEvent("Boot", "Boot", "Boot");
        Services::Log("●" + name + "\u3000Boot送信後");
    }
    catch (const std::exception& e)
    {
        Services::LogError(e.what());
    }
    catch (...)
    {
        Services::LogError(name + ": sending the boot event failed");
    }
}

void EventAnalyticsManager::Send(EventCategory category, ParameterNameType parameter,
                                 const std::string& value)
{
    if (!isInitialized)
        return;
    auto sdk = CurrentSdk();
    if (!sdk)
        return;
    try
    {
        // SendClearStageEvent(7), for example, arrives here as event "StageScene", parameter
        // "ClearStage" and value "7".
        sdk->LogEvent(ToString(category), ToString(parameter), value);
    }
    catch (const std::exception& e)
    {
        Services::LogError(e.what());
    }
    catch (...)
    {
        Services::LogError(sdk->Name() + ": sending an event failed");
    }
}

void EventAnalyticsManager::SendClearStageEvent(int stageID)
{
    Send(EventCategory::StageScene, ParameterNameType::ClearStage, std::to_string(stageID));
}

void EventAnalyticsManager::Send2048StageEvent(int stageID)
{
    Send(EventCategory::StageScene, ParameterNameType::Goal2048Stage, std::to_string(stageID));
}

void EventAnalyticsManager::SendNot2048StageEvent(int stageID)
{
    Send(EventCategory::StageScene, ParameterNameType::NotGoal2048Stage, std::to_string(stageID));
}

void EventAnalyticsManager::SendResetStageEvent(int stageID)
{
    Send(EventCategory::StageScene, ParameterNameType::ResetStage, std::to_string(stageID));
}

void EventAnalyticsManager::SendResetEvent()
{
    // Recorded as a button click with the value "Reset" and no stage number, unlike
    // SendResetStageEvent, which sends "ResetStage" with the stage.
    Send(EventCategory::StageScene, ParameterNameType::ClickButton, ToString(ParameterValueType::Reset));
}

void EventAnalyticsManager::SendContinueEvent()
{
    Send(EventCategory::ResultScene, ParameterNameType::ClickButton, ToString(ParameterValueType::Continue));
}

} // namespace Quorl
