#pragma once
// The state one task shares between its coroutine frame, its Task handles
// and whatever it waits on. See Task.h for the behaviour.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "engine/async/CancellationToken.h"

namespace Engine::Async
{

enum class TaskStatus
{
    Pending,
    Succeeded,
    Faulted,
    Canceled,
};

// Thrown into a task awaiting a task that was canceled; a task ended by it
// counts as canceled, not faulted.
struct TaskCanceled : std::exception
{
    const char* what() const noexcept override { return "the task was canceled"; }
};

namespace Detail
{

class TaskCore : public std::enable_shared_from_this<TaskCore>
{
public:
    TaskCore() = default;
    TaskCore(const TaskCore&) = delete;
    TaskCore& operator=(const TaskCore&) = delete;
    virtual ~TaskCore();

    TaskStatus Status() const { return status; }
    // Cancellation was asked for (the task stops at its next co_await).
    bool CancelPending() const { return cancelRequested || token.IsCancellationRequested(); }

    // --- for awaiters -------------------------------------------------------
    // Called from await_suspend. False when the task was canceled meanwhile:
    // its frame is then destroyed and the awaiter must not touch itself.
    bool BeginWait();
    // Undoes the current wait if the task is canceled while suspended.
    void SetLeaveWait(std::function<void()> leave) { leaveWait = std::move(leave); }
    // The task this one waits for: it shares this task's token, even one bound later.
    void SetAwaitedChild(std::weak_ptr<TaskCore> child) { awaitedChild = std::move(child); }
    // Identifies the current wait; a scheduler entry whose ticket no longer
    // matches is stale.
    std::uint64_t WaitTicket() const { return waitTicket; }
    // Ends the wait: resumes the frame, or destroys it if the task's token
    // was cancelled meanwhile. `error` is rethrown at the co_await.
    void Resume(std::exception_ptr error = nullptr);
    std::exception_ptr TakeResumeError() { return std::exchange(resumeError, nullptr); }

    // --- for the promise and the handle -------------------------------------
    void Start(std::coroutine_handle<> h)
    {
        frame = h;
        running = true;
    }
    void SetError(std::exception_ptr e) { pendingError = e; }
    // From the final suspend point: the frame is done and about to be destroyed.
    void Complete();
    void BindToken(const CancellationToken& t);
    const CancellationToken& Token() const { return token; }
    // Runs `c` once the task has ended (at once if it has).
    void SetContinuation(std::function<void()> c);
    void ClearContinuation() { continuation = nullptr; }
    void MarkObserved() { observed = true; }
    std::exception_ptr Error() const { return error; }

private:
    void RequestCancel();
    void CancelSuspended();
    void RunContinuation();

    TaskStatus status = TaskStatus::Pending;
    std::coroutine_handle<> frame;
    bool running = false;
    bool cancelRequested = false;
    bool observed = false;
    std::exception_ptr error;
    std::exception_ptr pendingError;
    std::exception_ptr resumeError;
    std::function<void()> continuation;
    std::function<void()> leaveWait;
    std::weak_ptr<TaskCore> awaitedChild;
    std::uint64_t waitTicket = 0;
    CancellationToken token;
    CancellationToken::RegistrationId registration = 0;
};

template <class T> class ValueTaskCore final : public TaskCore
{
public:
    std::optional<T> value;
};

template <> class ValueTaskCore<void> final : public TaskCore
{
};

// Resumes `core` in a later Update hook pass once `ready()` holds; a
// throwing `ready` resumes it with that error.
void ScheduleWait(const std::shared_ptr<TaskCore>& core, std::function<bool()> ready);

// Reports a faulted task nobody awaited (see SetUnobservedExceptionHandler).
void ReportUnobserved(std::exception_ptr error) noexcept;

} // namespace Detail

} // namespace Engine::Async
