/*
 * Routes a failed command to the handlers registered for its error level and lets them decide,
 * through two continuations, how the queue proceeds. The events are static, so registrations are
 * shared by the whole process and do not end with a manager.
 */
#include "qn/network/NetworkErrorHandler.h"

namespace QN::Network
{

NetworkErrorHandler::Event NetworkErrorHandler::WarningHandler;
NetworkErrorHandler::Event NetworkErrorHandler::CriticalHandler;
NetworkErrorHandler::Event NetworkErrorHandler::OthersHandler;
NetworkErrorHandler::Event NetworkErrorHandler::ClientUpdateHandler;
NetworkErrorHandler::Event NetworkErrorHandler::MaintenanceHandler;
NetworkErrorHandler::Event NetworkErrorHandler::BanHandler;
NetworkErrorHandler::Event NetworkErrorHandler::InquiryHandler;
NetworkErrorHandler::Event NetworkErrorHandler::BreakSharedKeyHandler;
NetworkErrorHandler::Event NetworkErrorHandler::AccountNotFoundHandler;

NetworkErrorHandler::Event& NetworkErrorHandler::HandlerFor(ErrorLevel level)
{
    switch (level)
    {
    case ErrorLevel::Critical:
        return CriticalHandler;
    case ErrorLevel::Others:
        return OthersHandler;
    case ErrorLevel::ClientUpdate:
        return ClientUpdateHandler;
    case ErrorLevel::Maintenance:
        return MaintenanceHandler;
    case ErrorLevel::Ban:
        return BanHandler;
    case ErrorLevel::Inquiry:
        return InquiryHandler;
    case ErrorLevel::BreakSharedKey:
        return BreakSharedKeyHandler;
    case ErrorLevel::AccountNotFound:
        return AccountNotFoundHandler;
    // Unnamed levels land here together with Warning and None: server error 120000 has level 12
    // and reaches the warning handlers.
    default:
        return WarningHandler;
    }
}

void NetworkErrorHandler::Analyze(std::shared_ptr<CommandBase> command, const NetworkException& exception,
                                  std::function<void()> nextStepEvent, std::function<void()> interruptEvent)
{
    Event& event = HandlerFor(exception.ErrorLevel());
    // Without a handler nobody would call a continuation, and the failed command would stay
    // current and block the queue.
    if (event.HasHandlers())
    {
        event.Invoke(std::move(command), exception, std::move(nextStepEvent), std::move(interruptEvent));
        return;
    }
    if (nextStepEvent)
        nextStepEvent();
}

void NetworkErrorHandler::ClearAll()
{
    // A new level's event has to be added to this list as well, or its handlers survive the clear.
    for (Event* e :
         {&WarningHandler, &CriticalHandler, &OthersHandler, &ClientUpdateHandler, &MaintenanceHandler,
          &BanHandler, &InquiryHandler, &BreakSharedKeyHandler, &AccountNotFoundHandler})
        e->Clear();
}

} // namespace QN::Network
