#pragma once
// Application handlers per error level. A handler ends each failure with
// exactly one call: nextStepEvent (report the error to the command, queue
// goes on) or interruptEvent (tell every queued command and log out).
#include <functional>
#include <memory>

#include "qn/network/EventList.h"
#include "qn/network/NetworkException.h"

namespace QN::Network
{

class CommandBase;

using ErrorHandlerDelegate =
    std::function<void(std::shared_ptr<CommandBase> command, const NetworkException& exception,
                       std::function<void()> nextStepEvent, std::function<void()> interructEvent)>;

class NetworkErrorHandler
{
public:
    using Event = EventList<std::shared_ptr<CommandBase>, const NetworkException&, std::function<void()>,
                            std::function<void()>>;

    static Event WarningHandler;
    static Event CriticalHandler;
    static Event OthersHandler;
    static Event ClientUpdateHandler;
    static Event MaintenanceHandler;
    static Event BanHandler;
    static Event InquiryHandler;
    static Event BreakSharedKeyHandler;
    static Event AccountNotFoundHandler;

    // The event for a level; levels outside 1 to 9 pick WarningHandler.
    static Event& HandlerFor(ErrorLevel level);
    // Calls every handler of the level's event, or nextStepEvent at once when
    // the event has none.
    static void Analyze(std::shared_ptr<CommandBase> command, const NetworkException& exception,
                        std::function<void()> nextStepEvent, std::function<void()> interruptEvent);
    // Removes every handler of every level.
    static void ClearAll();
};

} // namespace QN::Network
