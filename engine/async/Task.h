#pragma once
// Task / Task<T>: C++20 coroutines resumed by the engine's frame loop.
//
//     Engine::Async::Task<> FadeIn(Renderer* r)
//     {
//         co_await Engine::Async::Delay(0.5f);            // game time
//         co_await Engine::Async::WaitUntil([r] { return r->IsReady(); });
//         co_await Engine::SceneManager::LoadSceneAsync("Main");  // anything with IsDone()
//         co_await Engine::Async::NextFrame();
//     }
//     FadeIn(renderer).AddTo(this);                   // ends when this component is destroyed
//
// A task starts at once and runs until its first wait; waits end in the
// Update hooks of a later frame. Only these waits (see Waits.h), other tasks
// and objects with IsDone() can be awaited.
//
// Cancellation: a task bound to a token (AddTo(owner), WithCancellation) is
// stopped when the token is cancelled: its coroutine frame is destroyed at
// its current co_await (locals are destroyed, no code after the co_await
// runs) and it never resumes. If it is running at that moment, it stops at
// its next co_await. A task awaited by a bound task inherits the token.
// Awaiting a canceled task throws TaskCanceled.
//
// Errors: an exception leaving a task's body faults the task and is rethrown
// to whoever awaits it or asks for Result(). A faulted task that nobody
// observed goes to the unobserved-exception handler (by default the engine
// log) when its last handle is gone.
//
// Lambdas that are coroutines must not capture what they use by reference
// beyond the first co_await; pass values as parameters.
#include <concepts>
#include <coroutine>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/async/TaskCore.h"
#include "engine/async/Waits.h"

namespace Engine
{
class Object;
}

namespace Engine::Async
{

template <class T = void> class Task;

namespace Detail
{

template <class A> struct IsTask : std::false_type
{
};
template <class U> struct IsTask<Task<U>> : std::true_type
{
};

template <class A>
concept HasIsDone = requires(const A& a)
{
    {
        a.IsDone()
        } -> std::convertible_to<bool>;
};
template <class A>
concept PointsToIsDone = requires(const A& a)
{
    {
        a->IsDone()
        } -> std::convertible_to<bool>;
};

// Awaiting another task.
template <class U> struct TaskAwaiter
{
    std::shared_ptr<ValueTaskCore<U>> child;
    std::shared_ptr<TaskCore> parent;

    bool await_ready() const noexcept
    {
        return !parent->CancelPending() && (!child || child->Status() != TaskStatus::Pending);
    }
    bool await_suspend(std::coroutine_handle<>)
    {
        if (!parent->BeginWait())
        {
            return true;
        }
        std::weak_ptr<TaskCore> p = parent;
        auto c = child;
        parent->SetLeaveWait([c] { c->ClearContinuation(); });
        parent->SetAwaitedChild(child);
        child->SetContinuation(
            [p]
            {
                if (auto core = p.lock())
                {
                    core->Resume();
                }
            });
        return true;
    }
    U await_resume()
    {
        if (auto e = parent->TakeResumeError())
        {
            std::rethrow_exception(e);
        }
        if (!child)
        {
            throw std::logic_error("awaiting an empty Task");
        }
        child->MarkObserved();
        switch (child->Status())
        {
        case TaskStatus::Faulted:
            std::rethrow_exception(child->Error());
        case TaskStatus::Canceled:
            throw TaskCanceled();
        default:
            break;
        }
        if constexpr (std::is_copy_constructible_v<U>)
        {
            return *child->value; // a task may be awaited more than once
        }
        else if constexpr (!std::is_void_v<U>)
        {
            return std::move(*child->value);
        }
    }
};

// Awaiting a frame-loop wait.
struct WaitAwaiter
{
    FrameWait wait;
    std::shared_ptr<TaskCore> core;

    bool await_ready() { return !core->CancelPending() && wait.checkFirst && wait.ready(); }
    bool await_suspend(std::coroutine_handle<>)
    {
        if (!core->BeginWait())
        {
            return true;
        }
        ScheduleWait(core, std::move(wait.ready));
        return true;
    }
    void await_resume()
    {
        if (auto e = core->TakeResumeError())
        {
            std::rethrow_exception(e);
        }
    }
};

template <class T, class Derived> struct PromiseBase
{
    std::shared_ptr<ValueTaskCore<T>> core = std::make_shared<ValueTaskCore<T>>();

    Task<T> get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter
    {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<Derived> h) noexcept
        {
            std::shared_ptr<ValueTaskCore<T>> c = h.promise().core;
            h.destroy(); // locals go before anyone waiting continues
            c->Complete();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { core->SetError(std::current_exception()); }

    template <class A> auto await_transform(A&& awaited)
    {
        using D = std::remove_cvref_t<A>;
        if constexpr (IsTask<D>::value)
        {
            auto child = awaited.Core();
            if (child && !child->Token().CanBeCanceled())
            {
                child->BindToken(core->Token());
            }
            return TaskAwaiter<typename D::ValueType>{std::move(child), core};
        }
        else if constexpr (std::is_same_v<D, FrameWait>)
        {
            return WaitAwaiter{std::forward<A>(awaited), core};
        }
        else if constexpr (HasIsDone<D>)
        {
            return WaitAwaiter{WaitUntil([op = &awaited] { return op->IsDone(); }), core};
        }
        else if constexpr (PointsToIsDone<D>)
        {
            return WaitAwaiter{WaitUntil([op = D(awaited)] { return op->IsDone(); }), core};
        }
        else
        {
            static_assert(
                IsTask<D>::value,
                "a Task can await other Tasks, NextFrame/WaitUntil/Delay and objects with IsDone()");
        }
    }
};

template <class T> struct Promise : PromiseBase<T, Promise<T>>
{
    template <class V> void return_value(V&& v) { this->core->value.emplace(std::forward<V>(v)); }
};

template <> struct Promise<void> : PromiseBase<void, Promise<void>>
{
    void return_void() {}
};

} // namespace Detail

template <class T> class Task
{
public:
    using ValueType = T;
    using promise_type = Detail::Promise<T>;

    // An empty handle (awaiting it is an error).
    Task() = default;
    explicit Task(std::shared_ptr<Detail::ValueTaskCore<T>> core)
        : core(std::move(core))
    {
    }

    TaskStatus Status() const { return core ? core->Status() : TaskStatus::Canceled; }
    bool IsCompleted() const { return Status() != TaskStatus::Pending; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // Stops the task when `owner` is destroyed (at once if it already is).
    Task& AddTo(Engine::Object* owner) { return WithCancellation(CancellationToken::OnDestroy(owner)); }
    Task& WithCancellation(const CancellationToken& token)
    {
        if (core)
        {
            core->BindToken(token);
        }
        return *this;
    }

    // The result of a finished task: the value, the task's error rethrown, or
    // TaskCanceled. Throws std::logic_error while it is pending.
    decltype(auto) Result() const
    {
        if (!core || core->Status() == TaskStatus::Pending)
        {
            throw std::logic_error("Task::Result: the task has not finished");
        }
        core->MarkObserved();
        if (core->Status() == TaskStatus::Faulted)
        {
            std::rethrow_exception(core->Error());
        }
        if (core->Status() == TaskStatus::Canceled)
        {
            throw TaskCanceled();
        }
        if constexpr (!std::is_void_v<T>)
        {
            return static_cast<const T&>(*core->value);
        }
    }

    // Lets the task run on its own (errors go to the unobserved handler).
    void Forget() { core.reset(); }

    const std::shared_ptr<Detail::ValueTaskCore<T>>& Core() const { return core; }

private:
    std::shared_ptr<Detail::ValueTaskCore<T>> core;
};

template <class T, class Derived> Task<T> Detail::PromiseBase<T, Derived>::get_return_object()
{
    core->Start(std::coroutine_handle<Derived>::from_promise(static_cast<Derived&>(*this)));
    return Task<T>(core);
}

} // namespace Engine::Async
