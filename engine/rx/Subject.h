#pragma once
// Subjects: streams pushed by hand. Subject<T> multicasts each value to the
// current subscribers; AsyncSubject<T> keeps only the last value and hands it,
// with the end, to every subscriber once the source completes.
//
// After OnCompleted/OnError a subject is stopped: later values are ignored and
// a late subscriber gets the end at once. Destroying the Subject object lets
// go of its subscribers without signalling them.
#include "engine/rx/Observable.h"
#include "engine/rx/SubjectCore.h"

namespace Engine::Rx
{

namespace Detail
{

template <class T, class Core> class SubjectBase
{
public:
    SubjectBase()
        : core(std::make_shared<Core>())
    {
    }
    SubjectBase(const SubjectBase&) = delete;
    SubjectBase& operator=(const SubjectBase&) = delete;
    ~SubjectBase() { core->Release(); }

    void OnNext(const T& value) { core->OnNext(value); }
    void OnError(std::exception_ptr error) { core->OnError(error); }
    void OnCompleted() { core->OnCompleted(); }
    bool HasObservers() const { return core->HasObservers(); }
    bool IsStopped() const { return core->IsStopped(); }

    Observable<T> AsObservable() const
    {
        return Observable<T>([c = core](ObserverPtr<T> o) { return c->SubscribeCore(std::move(o)); });
    }
    // The subject as an observer, e.g. to Subscribe it to another stream.
    ObserverPtr<T> AsObserver() const { return core; }

    template <class... A> Disposable Subscribe(A&&... handlers) const
    {
        return AsObservable().Subscribe(std::forward<A>(handlers)...);
    }

private:
    std::shared_ptr<Core> core;
};

} // namespace Detail

template <class T> class Subject : public Detail::SubjectBase<T, Detail::SubjectCore<T>>
{
};

template <class T> class AsyncSubject : public Detail::SubjectBase<T, Detail::AsyncSubjectCore<T>>
{
};

} // namespace Engine::Rx
