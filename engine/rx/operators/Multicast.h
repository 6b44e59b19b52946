#pragma once
// Sharing one upstream subscription among many subscribers: Publish,
// PublishLast, RefCount, Share.
#include <memory>

#include "engine/rx/Observable.h"
#include "engine/rx/SubjectCore.h"

namespace Engine::Rx
{

// A stream whose subscribers listen to an inner subject; Connect() subscribes
// the subject to the source. Once the subject has seen the end, Connect() no
// longer resubscribes the source: late subscribers get the end (PublishLast:
// the last value and the end) from the subject, and the source's work (say, a
// load) is not repeated.
template <class T> class ConnectableObservable : public Observable<T>
{
public:
    ConnectableObservable(Observable<T> source, std::shared_ptr<Detail::ISubjectCore<T>> subject)
        : Observable<T>(SubscribeToSubject(subject))
        , state(std::make_shared<State>())
    {
        state->source = std::move(source);
        state->subject = std::move(subject);
    }

    // Subscribes the subject to the source if not connected; disposing the
    // result disconnects.
    Disposable Connect() const { return Connect(state); }

    // Connects on the first subscriber, disconnects when the last one leaves.
    Observable<T> RefCount() const
    {
        return Observable<T>(
            [s = state](ObserverPtr<T> down) -> Disposable
            {
                Disposable subscription = s->subject->SubscribeCore(std::move(down));
                ++s->refCount;
                Connect(s);
                // Weak: the subject's subscriber list leads back here, so a strong
                // reference would keep an unended subscription alive forever.
                std::weak_ptr<State> weak = s;
                return Disposable::Create(
                    [weak, subscription]
                    {
                        subscription.Dispose();
                        auto st = weak.lock();
                        if (st && --st->refCount == 0)
                        {
                            auto connection = std::move(st->connection);
                            st->connection = {};
                            connection.Dispose();
                        }
                    });
            });
    }

private:
    struct State
    {
        Observable<T> source;
        std::shared_ptr<Detail::ISubjectCore<T>> subject;
        Disposable connection;
        int refCount = 0;
    };

    static Observable<T> SubscribeToSubject(const std::shared_ptr<Detail::ISubjectCore<T>>& subject)
    {
        return Observable<T>([subject](ObserverPtr<T> o) { return subject->SubscribeCore(std::move(o)); });
    }

    static Disposable Connect(const std::shared_ptr<State>& s)
    {
        if (!s->connection && !s->subject->IsStopped())
        {
            // Marked connected before subscribing: a source that ends while
            // being subscribed must not be connected twice.
            auto holder = std::make_shared<SingleAssignmentDisposable>();
            s->connection = Disposable(holder);
            holder->Set(s->source.SubscribeRaw(s->subject));
        }
        std::weak_ptr<State> weak = s;
        return Disposable::Create(
            [weak]
            {
                if (auto st = weak.lock())
                {
                    auto connection = std::move(st->connection);
                    st->connection = {};
                    connection.Dispose();
                }
            });
    }

    std::shared_ptr<State> state;
};

template <class T> ConnectableObservable<T> Observable<T>::Publish() const
{
    return ConnectableObservable<T>(*this, std::make_shared<Detail::SubjectCore<T>>());
}

template <class T> ConnectableObservable<T> Observable<T>::PublishLast() const
{
    return ConnectableObservable<T>(*this, std::make_shared<Detail::AsyncSubjectCore<T>>());
}

template <class T> Observable<T> Observable<T>::Share() const
{
    return Publish().RefCount();
}

} // namespace Engine::Rx
