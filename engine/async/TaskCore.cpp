/*
 * Takes one coroutine task from its suspensions to a final status. A wait opens in BeginWait and
 * closes in Resume or CancelSuspended. A frame that runs to its end arrives in Complete, while a
 * suspended one that is canceled is destroyed instead. Both routes set the status and drop the
 * token registration before the continuation runs, so the continuation sees a finished task.
 */
#include "engine/async/TaskCore.h"

namespace Engine::Async::Detail
{

TaskCore::~TaskCore()
{
    if (status == TaskStatus::Faulted && !observed && error)
    {
        ReportUnobserved(error);
    }
}

bool TaskCore::BeginWait()
{
    running = false;
    ++waitTicket;
    if (cancelRequested || token.IsCancellationRequested())
    {
        CancelSuspended();
        return false;
    }
    return true;
}

void TaskCore::Resume(std::exception_ptr e)
{
    if (status != TaskStatus::Pending || !frame || running)
    {
        return;
    }
    // The coroutine may release the last outside reference while it runs, so this one keeps the
    // core alive until resume returns.
    auto self = shared_from_this();
    leaveWait = nullptr;
    awaitedChild.reset();
    ++waitTicket;
    if (cancelRequested || token.IsCancellationRequested())
    {
        CancelSuspended();
        return;
    }
    resumeError = e;
    // Set before resuming, so that a cancel request made from inside the coroutine only raises the
    // flag and doesn't destroy a frame that is executing.
    running = true;
    frame.resume();
}

void TaskCore::Complete()
{
    running = false;
    frame = nullptr;
    if (!pendingError)
    {
        status = TaskStatus::Succeeded;
    }
    else
    {
        try
        {
            std::rethrow_exception(pendingError);
        }
        catch (const TaskCanceled&)
        {
            status = TaskStatus::Canceled;
        }
        catch (...)
        {
            status = TaskStatus::Faulted;
            error = pendingError;
        }
        pendingError = nullptr;
    }
    token.Unregister(registration);
    registration = 0;
    RunContinuation();
}

void TaskCore::BindToken(const CancellationToken& t)
{
    if (status != TaskStatus::Pending || !t.CanBeCanceled())
    {
        return;
    }
    // The registration id belongs to the old token, so it is given back before the token is
    // replaced.
    token.Unregister(registration);
    token = t;
    if (auto child = awaitedChild.lock(); child && !child->token.CanBeCanceled())
    {
        child->BindToken(t);
    }
    // A strong pointer here would let the token's callback keep the core alive.
    std::weak_ptr<TaskCore> weak = weak_from_this();
    registration = token.Register(
        [weak]
        {
            if (auto core = weak.lock())
            {
                core->RequestCancel();
            }
        });
}

void TaskCore::SetContinuation(std::function<void()> c)
{
    if (status != TaskStatus::Pending)
    {
        c();
        return;
    }
    continuation = std::move(c);
}

void TaskCore::RequestCancel()
{
    if (status != TaskStatus::Pending)
    {
        return;
    }
    cancelRequested = true;
    if (!running)
    {
        CancelSuspended();
    }
    // A running task is stopped at its next co_await (it never resumes after it).
}

void TaskCore::CancelSuspended()
{
    if (status != TaskStatus::Pending || !frame)
    {
        return;
    }
    auto self = shared_from_this();
    if (leaveWait)
    {
        auto leave = std::move(leaveWait);
        leaveWait = nullptr;
        leave();
    }
    awaitedChild.reset();
    ++waitTicket;
    status = TaskStatus::Canceled;
    token.Unregister(registration);
    registration = 0;
    // The status and the frame pointer change before the locals are destroyed, so a destructor
    // that calls back in finds an ended task.
    auto h = std::exchange(frame, nullptr);
    h.destroy(); // the coroutine's locals are destroyed; none of its code runs again
    RunContinuation();
}

void TaskCore::RunContinuation()
{
    if (continuation)
    {
        auto c = std::move(continuation);
        continuation = nullptr;
        c();
    }
}

} // namespace Engine::Async::Detail
