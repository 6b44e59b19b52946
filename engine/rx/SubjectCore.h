#pragma once
// The shared state behind Subject<T> and AsyncSubject<T> (see Subject.h),
// also what Publish/PublishLast multicast through.
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "engine/rx/Disposable.h"
#include "engine/rx/Observer.h"

namespace Engine::Rx
{

namespace Detail
{

// What Publish/PublishLast multicast through.
template <class T> class ISubjectCore : public IObserver<T>
{
public:
    virtual Disposable SubscribeCore(ObserverPtr<T> observer) = 0;
    virtual bool IsStopped() const = 0;
    virtual void Release() = 0;
};

// The subscriber list shared by both kinds of subject. Copy-on-write, so
// subscribing or unsubscribing while values are delivered is safe: a delivery
// goes to the subscribers present when it began, minus those disposed since.
template <class T> class ObserverList
{
public:
    using List = std::vector<ObserverPtr<T>>;

    std::shared_ptr<const List> Snapshot() const { return list; }
    void Add(ObserverPtr<T> o)
    {
        auto next = list ? std::make_shared<List>(*list) : std::make_shared<List>();
        next->push_back(std::move(o));
        list = std::move(next);
    }
    void Remove(const IObserver<T>* o)
    {
        if (!list)
        {
            return;
        }
        auto it =
            std::find_if(list->begin(), list->end(), [o](const ObserverPtr<T>& p) { return p.get() == o; });
        if (it == list->end())
        {
            return;
        }
        auto next = std::make_shared<List>();
        next->reserve(list->size() - 1);
        for (const auto& p : *list)
        {
            if (p.get() != o)
            {
                next->push_back(p);
            }
        }
        list = next->empty() ? nullptr : std::shared_ptr<const List>(std::move(next));
    }
    std::shared_ptr<const List> Take() { return std::exchange(list, nullptr); }
    bool Empty() const { return !list; }

    // Calls `f` on every observer of `snapshot`. Each one gets the signal even
    // if an earlier one throws; the first exception is rethrown afterwards.
    template <class F> static void ForEach(const std::shared_ptr<const List>& snapshot, F&& f)
    {
        if (!snapshot)
        {
            return;
        }
        std::exception_ptr first;
        for (const auto& o : *snapshot)
        {
            try
            {
                f(*o);
            }
            catch (...)
            {
                if (!first)
                {
                    first = std::current_exception();
                }
            }
        }
        if (first)
        {
            std::rethrow_exception(first);
        }
    }

private:
    std::shared_ptr<const List> list;
};

template <class Core, class T> class SubjectSubscription final : public IDisposable
{
public:
    SubjectSubscription(std::weak_ptr<Core> core, const IObserver<T>* observer)
        : core(std::move(core))
        , observer(observer)
    {
    }
    void Dispose() override
    {
        if (observer == nullptr)
        {
            return;
        }
        if (auto c = core.lock())
        {
            c->Unsubscribe(observer);
        }
        observer = nullptr;
    }
    bool IsDisposed() const override { return observer == nullptr; }

private:
    std::weak_ptr<Core> core;
    const IObserver<T>* observer;
};

// What both kinds of subject share: the subscriber list, the stop and
// release flags and the terminal signal. A stopped core replays its end to
// every observer, late subscribers included; the kind says what that replay is.
template <class T, class Core>
class SubjectCoreBase : public ISubjectCore<T>, public std::enable_shared_from_this<Core>
{
public:
    void OnError(std::exception_ptr e) override
    {
        if (stopped)
        {
            return;
        }
        stopped = true;
        error = e;
        OnStopped();
        ObserverList<T>::ForEach(observers.Take(), [&](IObserver<T>& o) { Replay(o); });
    }
    void OnCompleted() override
    {
        if (stopped)
        {
            return;
        }
        stopped = true;
        OnStopped();
        ObserverList<T>::ForEach(observers.Take(), [&](IObserver<T>& o) { Replay(o); });
    }
    Disposable SubscribeCore(ObserverPtr<T> observer) override
    {
        if (released)
        {
            return {};
        }
        if (stopped)
        {
            Replay(*observer);
            return {};
        }
        const IObserver<T>* key = observer.get();
        observers.Add(std::move(observer));
        return Disposable(std::make_shared<SubjectSubscription<Core, T>>(this->weak_from_this(), key));
    }
    bool IsStopped() const override { return stopped; }
    void Release() override
    {
        released = true;
        stopped = true;
        observers.Take();
    }
    void Unsubscribe(const IObserver<T>* o) { observers.Remove(o); }
    bool HasObservers() const { return !observers.Empty(); }

protected:
    // The end a stopped core gives an observer.
    virtual void Replay(IObserver<T>& o) const = 0;
    // Called once, when the core stops with an error or completion.
    virtual void OnStopped() {}

    ObserverList<T> observers;
    std::exception_ptr error;
    bool stopped = false;

private:
    bool released = false;
};

template <class T> class SubjectCore final : public SubjectCoreBase<T, SubjectCore<T>>
{
public:
    void OnNext(const T& value) override
    {
        if (this->stopped)
        {
            return;
        }
        auto snapshot = this->observers.Snapshot();
        ObserverList<T>::ForEach(snapshot, [&](IObserver<T>& o) { o.OnNext(value); });
    }

private:
    void Replay(IObserver<T>& o) const override
    {
        if (this->error)
        {
            o.OnError(this->error);
        }
        else
        {
            o.OnCompleted();
        }
    }
};

// Keeps the last value and gives it, then completion, to every observer once
// completed; an error drops the value.
template <class T> class AsyncSubjectCore final : public SubjectCoreBase<T, AsyncSubjectCore<T>>
{
public:
    void OnNext(const T& value) override
    {
        if (!this->stopped)
        {
            last = value;
        }
    }

private:
    void OnStopped() override
    {
        if (this->error)
        {
            last.reset();
        }
    }
    void Replay(IObserver<T>& o) const override
    {
        if (this->error)
        {
            o.OnError(this->error);
            return;
        }
        if (last)
        {
            o.OnNext(*last);
        }
        o.OnCompleted();
    }

    std::optional<T> last;
};

} // namespace Detail

} // namespace Engine::Rx
