// Subjects, subscribing, and sharing one upstream subscription.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/rx/Subject.h"

namespace
{

using namespace Engine::Rx;
using RxTest::Recorder;

// Wraps a runtime_error, the type that the EXPECT_THROW checks on unhandled errors look for.
std::exception_ptr Failure(const char* what)
{
    return std::make_exception_ptr(std::runtime_error(what));
}

TEST(Subject, SubscribingDuringADeliveryWaitsForTheNextValue)
{
    Subject<int> s;
    std::vector<std::string> log;
    Disposable late;
    s.Subscribe(
        [&](int v)
        {
            log.push_back("a" + std::to_string(v));
            // An empty Disposable tests as false, so only the first value adds the second
            // subscriber. It misses 1, which is already being delivered, and sees 2.
            if (!late)
            {
                late = s.Subscribe([&](int w) { log.push_back("b" + std::to_string(w)); });
            }
        });
    s.OnNext(1);
    s.OnNext(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b2"}));
}

TEST(Subject, DisposingDuringADeliverySkipsThatSubscriberAtOnce)
{
    Subject<int> s;
    std::vector<std::string> log;
    // Declared before the first handler so that it can be captured by reference; it is filled in
    // further down, before any value is sent.
    Disposable second;
    s.Subscribe(
        [&](int v)
        {
            log.push_back("a" + std::to_string(v));
            // The first subscriber runs first, so b is removed before 1 reaches it. On 2 the same
            // handle is disposed again, which must do no harm.
            second.Dispose();
        });
    second = s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    s.OnNext(1);
    s.OnNext(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2"}));
}

TEST(Subject, LateSubscribersGetTheEndAndValuesAfterTheEndAreIgnored)
{
    Subject<int> done;
    done.OnCompleted();
    done.OnNext(1);
    Subject<int> failed;
    failed.OnError(Failure("broken"));
    // The first ending wins: the subject has already failed, so this completion changes nothing
    // and a late subscriber still gets the error.
    failed.OnCompleted();
    Recorder r;
    r.Record(done.AsObservable());
    r.Record(failed.AsObservable());
    EXPECT_EQ(r.events, (std::vector<std::string>{"C", "E:broken"}));
}

TEST(Subject, AThrowingSubscriberDoesNotStarveTheOthersAndTheErrorSurfaces)
{
    Subject<int> s;
    int seen = 0;
    s.Subscribe([](int) { throw std::runtime_error("handler failed"); });
    s.Subscribe([&](int) { ++seen; });
    // The exception leaves OnNext only after the second subscriber has received the value, hence
    // seen is 1.
    EXPECT_THROW(s.OnNext(1), std::runtime_error);
    EXPECT_EQ(seen, 1);
}

TEST(Subject, DestroyingTheSubjectReleasesSubscribersSilently)
{
    Recorder r;
    // Stream and handle are declared outside the block so that both outlive the subject.
    Observable<int> stream;
    Disposable d;
    {
        Subject<int> s;
        stream = s.AsObservable();
        d = r.Record(stream);
        s.OnNext(1);
    }
    r.Record(stream); // subscribing to a destroyed subject gets nothing
    // Disposing must also work once the subject is gone. The record holds only "1", as destruction
    // sends neither a completion nor an error.
    d.Dispose();
    EXPECT_EQ(r.events, (std::vector<std::string>{"1"}));
}

TEST(AsyncSubject, HandsTheLastValueToEarlyAndLateSubscribers)
{
    AsyncSubject<int> s;
    Recorder r;
    r.Record(s.AsObservable());
    s.OnNext(1);
    s.OnNext(2);
    // Values are held back until completion, because only then is it known which one is last. 1 is
    // overwritten by 2.
    EXPECT_TRUE(r.events.empty());
    s.OnCompleted();
    r.Record(s.AsObservable());
    EXPECT_EQ(r.events, (std::vector<std::string>{"2", "C", "2", "C"}));
}

// Subscribe overloads: which handler runs, and what happens without one.
TEST(Subscribe, OverloadsRouteEachSignalToItsHandler)
{
    std::vector<std::string> log;
    // With two handlers, the parameter list of the second decides its role: no parameter means
    // completion, an exception_ptr means error.
    Return(1).Subscribe([&](int v) { log.push_back("n" + std::to_string(v)); }, [&] { log.push_back("c"); });
    Throw<int>(Failure("x"))
        .Subscribe([&](int) { log.push_back("n"); },
                   [&](std::exception_ptr e) { log.push_back(RxTest::Describe(e)); });
    Return(2).Subscribe([&](int v) { log.push_back("n" + std::to_string(v)); },
                        [&](std::exception_ptr) { log.push_back("e"); }, [&] { log.push_back("c"); });
    ReturnUnit().Subscribe([&] { log.push_back("unit"); }); // a handler may ignore the value
    EXPECT_EQ(log, (std::vector<std::string>{"n1", "c", "E:x", "n2", "c", "unit"}));
}

TEST(Subscribe, WithoutAnErrorHandlerTheErrorIsRethrownToTheSignaller)
{
    Subject<int> s;
    s.Subscribe([](int) {});
    // With no handler to take it, the error comes out of the OnError call itself.
    EXPECT_THROW(s.OnError(Failure("unhandled")), std::runtime_error);

    // An empty std::function counts as absent.
    Subject<int> t;
    t.Subscribe(std::function<void(int)>{}, std::function<void(std::exception_ptr)>{});
    EXPECT_THROW(t.OnError(Failure("unhandled")), std::runtime_error);
}

TEST(Subscribe, AnObserverOrASubjectCanBeSubscribed)
{
    Subject<int> source;
    Subject<int> relay;
    Recorder r;
    // The recorder has to listen to the relay before the source sends, since the relay does not
    // store values.
    r.Record(relay.AsObservable());
    source.AsObservable().Subscribe(relay.AsObserver());
    source.OnNext(4);
    source.OnCompleted();
    EXPECT_EQ(r.events, (std::vector<std::string>{"4", "C"}));
}

// A source that counts its subscriptions.
struct CountingSource
{
    int subscribed = 0;
    int released = 0;
    Subject<int> values;

    // The stream captures this, so the CountingSource must outlive its subscriptions. Counting
    // happens per subscriber, not per call of Stream().
    Observable<int> Stream()
    {
        return Create<int>(
            [this](ObserverPtr<int> o)
            {
                ++subscribed;
                auto inner = values.AsObservable().Subscribe(o);
                // The inner subscription is captured by value, so the handle still works after
                // this function has returned.
                return Disposable::Create(
                    [this, inner]
                    {
                        ++released;
                        inner.Dispose();
                    });
            });
    }
};

TEST(Multicast, ShareSubscribesOnceWhileAnyoneListens)
{
    CountingSource source;
    // Listeners are counted: the first one subscribes to the source, and the last to leave
    // releases it. Disposing da leaves one listener, so released stays 0 until db goes.
    auto shared = source.Stream().Share();
    Recorder a;
    Recorder b;
    auto da = a.Record(shared);
    auto db = b.Record(shared);
    source.values.OnNext(1);
    EXPECT_EQ(source.subscribed, 1);
    da.Dispose();
    EXPECT_EQ(source.released, 0);
    db.Dispose();
    EXPECT_EQ(source.released, 1);
    // After the count has dropped to zero, a new listener starts a fresh subscription, so
    // subscribed becomes 2.
    auto again = a.Record(shared);
    EXPECT_EQ(source.subscribed, 2);
    source.values.OnNext(2);
    EXPECT_EQ(a.events, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(b.events, (std::vector<std::string>{"1"}));
}

TEST(Multicast, PublishLastRefCountRunsTheSourceOnceAndReplaysToLateSubscribers)
{
    int runs = 0;
    auto load = Defer(
                    [&]
                    {
                        ++runs;
                        return Return(std::string("asset"));
                    })
                    .PublishLast()
                    .RefCount();
    Recorder early;
    // This first subscriber connects, and the source finishes at once. The later one gets the
    // stored value and completion without another run of the factory.
    early.Record(load);
    Recorder late;
    late.Record(load);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(early.events, (std::vector<std::string>{"asset", "C"}));
    EXPECT_EQ(late.events, (std::vector<std::string>{"asset", "C"}));

    // A failure is stored and replayed in the same way as a value.
    auto failing = Throw<int>(Failure("missing")).PublishLast().RefCount();
    Recorder f;
    f.Record(failing);
    f.Record(failing);
    EXPECT_EQ(f.events, (std::vector<std::string>{"E:missing", "E:missing"}));
}

TEST(Multicast, ConnectAndDisconnectByHand)
{
    CountingSource source;
    auto published = source.Stream().Publish();
    Recorder r;
    // Recording alone does not reach the source; only Connect does, so 1 is lost.
    r.Record(Observable<int>(published));
    source.values.OnNext(1); // not connected yet
    auto connection = published.Connect();
    published.Connect(); // connecting twice keeps one subscription
    source.values.OnNext(2);
    // One Dispose is enough in spite of the two Connect calls, because both share a single
    // subscription. 3 therefore goes nowhere.
    connection.Dispose();
    source.values.OnNext(3);
    EXPECT_EQ(source.subscribed, 1);
    EXPECT_EQ(source.released, 1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"2"}));
}

} // namespace
