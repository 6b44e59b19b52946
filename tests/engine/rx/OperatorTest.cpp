// Operators of Engine::Rx as a table: each case feeds the same kind of source
// (a subject pushing values, then completing or failing) through one chain
// and compares what comes out.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/rx/Errors.h"
#include "engine/rx/Subject.h"

namespace
{

using namespace Engine::Rx;
using RxTest::Recorder;

// How the test ends the source after the input has been pushed. It describes the subject only, not
// how the chain ends.
enum class End
{
    // The subject stays open, so a "C" in the expected list can only come from the chain
    // completing by itself, as Take and First do.
    None,
    Completed,
    Failed
};

// One row of the table. The fields are filled by position in Cases(), so their order matters, and
// rows that omit the last one get false.
struct OperatorCase
{
    const char* name;
    // Builds the operators under test around the given source. The result is always a stream of
    // strings, so rows with int, string and list results share one type.
    std::function<Observable<std::string>(Observable<int>)> chain;
    std::vector<int> input;
    End end;
    // Signals in Recorder's notation and in order of arrival. The comparison is exact, so a
    // missing "C" states that the stream must not have completed.
    std::vector<std::string> expected;
    bool sourceReleased = false; // the chain let go of the source before it ended
};

// Lets int chains fit the string result of OperatorCase. It adds a Select behind the operator
// under test, so errors, completion and unsubscribing in those rows also pass through Select.
Observable<std::string> AsText(Observable<int> s)
{
    return s.Select([](int v) { return std::to_string(v); });
}

// Builds the table. Some orders come from the moment of subscribing: in the Merge row with
// Return(9), 9 is emitted while the chain is being subscribed, before the test pushes 1 and 2,
// hence "9", "1", "2". In the row with Never, the merged stream passes 1 but stays open after the
// source completes, because its other input never ends.
std::vector<OperatorCase> Cases()
{
    return {
        {"Where keeps matching values",
         [](auto s) { return AsText(s.Where([](int v) { return v % 2 == 0; })); },
         {1, 2, 3, 4},
         End::Completed,
         {"2", "4", "C"}},
        {"Where passes the error on",
         [](auto s) { return AsText(s.Where([](int) { return true; })); },
         {1},
         End::Failed,
         {"1", "E:source failed"}},
        {"Where predicate throwing fails the stream",
         [](auto s)
         {
             // The exception must turn into an error signal instead of escaping from the source's
             // OnNext. 1 passes, 2 throws and gives "E:bad value", and neither 3 nor the later
             // completion may add anything.
             return AsText(s.Where(
                 [](int v)
                 {
                     if (v == 2)
                     {
                         throw std::runtime_error("bad value");
                     }
                     return true;
                 }));
         },
         {1, 2, 3},
         End::Completed,
         {"1", "E:bad value"},
         true},
        {"Select maps",
         [](auto s) { return s.Select([](int v) { return std::string(v, 'x'); }); },
         {1, 3},
         End::Completed,
         {"x", "xxx", "C"}},
        {"Take stops after n and releases the source",
         [](auto s) { return AsText(s.Take(2)); },
         {5, 6, 7},
         End::None,
         {"5", "6", "C"},
         true},
        {"Take(0) completes at once", [](auto s) { return AsText(s.Take(0)); }, {5}, End::None, {"C"}, true},
        {"Take more than there are",
         [](auto s) { return AsText(s.Take(5)); },
         {1},
         End::Completed,
         {"1", "C"}},
        {"Skip drops the first n",
         [](auto s) { return AsText(s.Skip(2)); },
         {1, 2, 3, 4},
         End::Completed,
         {"3", "4", "C"}},
        {"TakeWhile completes at the first miss",
         [](auto s) { return AsText(s.TakeWhile([](int v) { return v < 3; })); },
         {1, 2, 3, 1},
         End::None,
         {"1", "2", "C"},
         true},
        {"SkipWhile passes everything after the first miss",
         [](auto s) { return AsText(s.SkipWhile([](int v) { return v < 3; })); },
         {1, 2, 3, 1, 5},
         End::Completed,
         {"3", "1", "5", "C"}},
        {"First takes one value",
         [](auto s) { return AsText(s.First()); },
         {4, 5},
         End::None,
         {"4", "C"},
         true},
        {"First on an empty stream fails",
         [](auto s) { return AsText(s.First()); },
         {},
         End::Completed,
         {"E:First: the stream completed without a value"}},
        {"First with a predicate",
         [](auto s) { return AsText(s.First([](int v) { return v > 4; })); },
         {4, 5, 6},
         End::None,
         {"5", "C"},
         true},
        {"First with a predicate nothing matches",
         [](auto s) { return AsText(s.First([](int v) { return v > 9; })); },
         {4, 5},
         End::Completed,
         {"E:First: the stream completed without a value"}},
        {"Distinct drops every repeat",
         [](auto s) { return AsText(s.Distinct()); },
         {1, 2, 1, 3, 2, 3},
         End::Completed,
         {"1", "2", "3", "C"}},
        {"DistinctUntilChanged drops only runs",
         [](auto s) { return AsText(s.DistinctUntilChanged()); },
         {1, 1, 2, 2, 1, 1},
         End::Completed,
         {"1", "2", "1", "C"}},
        {"ToList emits everything at the end",
         [](auto s)
         { return s.ToList().Select([](const std::vector<int>& v) { return RxTest::ToText(v); }); },
         {1, 2, 3},
         End::Completed,
         {"[1,2,3]", "C"}},
        {"ToList of an empty stream",
         [](auto s)
         { return s.ToList().Select([](const std::vector<int>& v) { return RxTest::ToText(v); }); },
         {},
         End::Completed,
         {"[]", "C"}},
        {"ToList passes the error without a list",
         [](auto s)
         { return s.ToList().Select([](const std::vector<int>& v) { return RxTest::ToText(v); }); },
         {1},
         End::Failed,
         {"E:source failed"}},
        {"Merge with Return interleaves",
         [](auto s) { return AsText(s.Merge(Return(9))); },
         {1, 2},
         End::Completed,
         {"9", "1", "2", "C"}},
        {"Merge waits for every source to complete",
         [](auto s) { return AsText(s.Merge(Never<int>())); },
         {1},
         End::Completed,
         {"1"}},
        {"DoOnError throwing replaces the error",
         [](auto s)
         { return AsText(s.DoOnError([](std::exception_ptr) { throw std::runtime_error("log failed"); })); },
         {},
         End::Failed,
         {"E:log failed"}},
        {"DoOnCompleted runs before the completion",
         [](auto s)
         {
             // Held by shared_ptr because the subject must outlive this lambda: the callback keeps
             // its own reference and pushes into it only when the source completes.
             auto marks = std::make_shared<Subject<std::string>>();
             // Merge completes only when both inputs have. The source sends 2 and completes, the
             // callback pushes "done", and Take(1) passes that on and ends the second input, so a
             // single "C" closes the list.
             return Merge(AsText(s.DoOnCompleted([marks] { marks->OnNext("done"); })),
                          marks->AsObservable().Take(1));
         },
         {2},
         End::Completed,
         {"2", "done", "C"}},
        {"Chained operators",
         [](auto s) {
             // The order of the operators decides the result: Skip drops 7, Where drops -1, and 2
             // and 3 become 20 and 30. Take(2) then completes while the source is still open, so 4
             // never comes through.
             return AsText(
                 s.Skip(1).Where([](int v) { return v > 0; }).Select([](int v) { return v * 10; }).Take(2));
         },
         {7, -1, 2, 3, 4},
         End::None,
         {"20", "30", "C"},
         true},
    };
}

// Needs no state of its own; it exists to give TEST_P its parameter type.
class Operators : public testing::TestWithParam<OperatorCase>
{
};

// Runs once for each row: subscribe, push the whole input, end the source as the row asks, then
// compare. Everything happens synchronously on the calling thread, so no waiting is needed before
// the checks.
TEST_P(Operators, ProduceTheExpectedSignals)
{
    const OperatorCase& c = GetParam();
    Subject<int> source;
    Recorder recorder;
    // Subscribing must come before the first push, since a plain Subject does not replay earlier
    // values. The handle is kept only to ask later whether the subscription has ended.
    auto subscription = recorder.Record(c.chain(source.AsObservable()));
    for (int v : c.input)
    {
        // The loop goes on even if the chain has already finished. With Take(2) and the input 5,
        // 6, 7, the 7 checks that nothing follows the completion.
        source.OnNext(v);
    }
    // End::None matches neither branch and leaves the subject open.
    if (c.end == End::Completed)
    {
        source.OnCompleted();
    }
    else if (c.end == End::Failed)
    {
        // The text has to match the "E:source failed" entries in the table.
        source.OnError(std::make_exception_ptr(std::runtime_error("source failed")));
    }
    // A mismatch does not stop the test, so the release checks below still run and report
    // separately.
    EXPECT_EQ(recorder.events, c.expected);
    // Only a true flag is checked. A row that leaves it false claims nothing about whether the
    // source was released.
    if (c.sourceReleased)
    {
        // In the rows with End::None the subject has not ended, so an empty observer list shows
        // that the chain itself unsubscribed.
        EXPECT_FALSE(source.HasObservers());
        EXPECT_TRUE(subscription.IsDisposed());
    }
}

// The second argument must name the fixture above. Each row becomes a separate test whose name
// comes from the lambda below.
INSTANTIATE_TEST_SUITE_P(Table, Operators, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<OperatorCase>& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique within the suite. "Take(0) completes at once"
                             // becomes "Take_0__completes_at_once", so two rows must differ in
                             // more than punctuation.
                             std::string n;
                             for (char ch : std::string(info.param.name))
                             {
                                 // The cast matters because isalnum is undefined for negative
                                 // values other than EOF, which a plain char may hold.
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return n;
                         });

// Operator callback and subscriber write to the same log, so the order of entries shows which ran
// first.
TEST(SideEffects, DoOnErrorAndDoOnCompletedRunBeforeTheSignalGoesOn)
{
    std::vector<std::string> log;
    Subject<int> failing;
    // The final Subscribe has an error handler, so the error ends there and is not rethrown out of
    // OnError.
    failing.AsObservable()
        .DoOnError([&](std::exception_ptr e) { log.push_back("saw " + ErrorMessage(e)); })
        .Subscribe([](int) {}, [&](std::exception_ptr e) { log.push_back("got " + ErrorMessage(e)); });
    failing.OnError(std::make_exception_ptr(std::runtime_error("404")));

    Subject<int> finishing;
    finishing.AsObservable()
        .DoOnCompleted([&] { log.push_back("saw end"); })
        .Subscribe([](int) {}, [&] { log.push_back("got end"); });
    finishing.OnCompleted();
    EXPECT_EQ(log, (std::vector<std::string>{"saw 404", "got 404", "saw end", "got end"}));
}

TEST(Errors, ErrorAsFindsTheTypeAndErrorMessageReadsIt)
{
    // invalid_argument derives from logic_error but not from runtime_error. The lookups below
    // therefore cover the exact type, a base class and an unrelated type.
    auto e = std::make_exception_ptr(std::invalid_argument("bad bundle name"));
    ASSERT_NE(ErrorAs<std::invalid_argument>(e), nullptr);
    EXPECT_STREQ(ErrorAs<std::logic_error>(e)->what(), "bad bundle name");
    EXPECT_EQ(ErrorAs<std::runtime_error>(e), nullptr);
    EXPECT_EQ(ErrorMessage(e), "bad bundle name");
    // Any type can be thrown, and an int has no what() to read, so a fixed text stands in.
    EXPECT_EQ(ErrorMessage(std::make_exception_ptr(42)), "unknown error (not a std::exception)");
    // A null pointer means no error and gives an empty text.
    EXPECT_EQ(ErrorMessage(nullptr), "");
}

// One recorder takes three streams in turn. Each signals fully while being subscribed, so the
// events stay grouped: "3", "C" from Return, "C" from Empty, "E:no" from Throw.
TEST(Factories, ReturnEmptyThrow)
{
    Recorder r;
    r.Record(Return(3));
    r.Record(Empty<int>());
    r.Record(Throw<int>(std::make_exception_ptr(std::runtime_error("no"))));
    EXPECT_EQ(r.events, (std::vector<std::string>{"3", "C", "C", "E:no"}));
}

TEST(Factories, DeferBuildsPerSubscriberAndTurnsAThrowIntoTheError)
{
    int built = 0;
    // The counter rises inside the factory, so the emitted value tells which call built the
    // stream. Two subscribers seeing 1 and 2 prove that nothing was built once and shared.
    auto deferred = Defer([&] { return Return(++built); });
    Recorder r;
    r.Record(deferred);
    r.Record(deferred);
    EXPECT_EQ(r.events, (std::vector<std::string>{"1", "C", "2", "C"}));

    Recorder failing;
    // The return type must be written out, because a body that only throws would be deduced as
    // void.
    failing.Record(Defer([]() -> Observable<int> { throw std::runtime_error("factory failed"); }));
    EXPECT_EQ(failing.events, (std::vector<std::string>{"E:factory failed"}));
}

TEST(Factories, CreateHandsBackItsDisposableAndIgnoresSignalsAfterTheEnd)
{
    bool released = false;
    ObserverPtr<int> captured;
    auto stream = Create<int>(
        [&](ObserverPtr<int> o)
        {
            // Keeps the observer beyond the subscribe function, so the test can signal before and
            // after disposing.
            captured = o;
            return Disposable::Create([&] { released = true; });
        });
    Recorder r;
    auto d = r.Record(stream);
    captured->OnNext(1);
    d.Dispose();
    EXPECT_TRUE(released);
    // The subscription is already disposed, so neither this value nor the completion may reach the
    // recorder.
    captured->OnNext(2);
    captured->OnCompleted();
    EXPECT_EQ(r.events, (std::vector<std::string>{"1"}));

    // A source that ends while being subscribed releases its resources at once.
    bool releasedEarly = false;
    Recorder r2;
    r2.Record(Create<int>(
        [&](ObserverPtr<int> o)
        {
            // Everything here runs before the function has returned its Disposable. Create must
            // therefore remember that the stream ended and dispose the handle as soon as it gets
            // it; 6 comes after the end and is dropped.
            o->OnNext(5);
            o->OnCompleted();
            o->OnNext(6);
            return Disposable::Create([&] { releasedEarly = true; });
        }));
    EXPECT_TRUE(releasedEarly);
    EXPECT_EQ(r2.events, (std::vector<std::string>{"5", "C"}));
}

TEST(Combine, ZipPairsInOrderAndCompletesWithTheShorterSource)
{
    Subject<int> a;
    Subject<std::string> b;
    std::vector<std::string> out;
    bool completed = false;
    Zip(a.AsObservable(), b.AsObservable())
        .Subscribe([&](const std::tuple<int, std::string>& t)
                   { out.push_back(std::to_string(std::get<0>(t)) + std::get<1>(t)); },
                   [&] { completed = true; });
    a.OnNext(1);
    // 1 and 2 both wait, as b has sent nothing yet. "x" then pairs with 1, the oldest waiting
    // value.
    a.OnNext(2);
    b.OnNext("x");
    a.OnCompleted();
    EXPECT_FALSE(completed); // 2 still waits for its partner
    // This forms the pair of 2 and "y". With a completed and none of its values left, no further
    // pair is possible, so Zip completes and lets go of b, which is still open.
    b.OnNext("y");
    EXPECT_EQ(out, (std::vector<std::string>{"1x", "2y"}));
    EXPECT_TRUE(completed);
    EXPECT_FALSE(b.HasObservers());
}

TEST(Combine, WhenAllEmitsTheLastValuesOnceAllComplete)
{
    Subject<int> a;
    Subject<int> b;
    Recorder r;
    // The result follows the order of this vector, not the order of completion: b finishes first,
    // yet the list is [2,7].
    r.Record(WhenAll(std::vector<Observable<int>>{a.AsObservable(), b.AsObservable()}));
    a.OnNext(1);
    a.OnNext(2);
    b.OnNext(7);
    b.OnCompleted();
    EXPECT_TRUE(r.events.empty());
    a.OnCompleted();
    EXPECT_EQ(r.events, (std::vector<std::string>{"[2,7]", "C"}));

    Recorder none;
    // With no sources there is nothing to wait for, so an empty list and the completion come at
    // once.
    none.Record(WhenAll(std::vector<Observable<int>>{}));
    EXPECT_EQ(none.events, (std::vector<std::string>{"[]", "C"}));
}

TEST(Combine, WhenAllFailsWithTheFirstErrorAndReleasesTheOthers)
{
    Subject<Unit> a;
    Subject<Unit> b;
    int units = 0;
    std::string error;
    WhenAll(std::vector<Observable<Unit>>{a.AsObservable(), b.AsObservable()})
        .Subscribe([&] { ++units; }, [&](std::exception_ptr e) { error = RxTest::Describe(e); });
    // b is still open here. The failure must end the combined stream without waiting for it, and
    // drop the subscription to it.
    a.OnError(std::make_exception_ptr(std::runtime_error("load failed")));
    EXPECT_EQ(error, "E:load failed");
    EXPECT_FALSE(b.HasObservers());
    EXPECT_EQ(units, 0);

    units = 0;
    // For Unit sources the result is one signal for the whole group. Empty completes without a
    // value and still counts as finished, so two sources give one unit.
    WhenAll(std::vector<Observable<Unit>>{ReturnUnit(), Empty<Unit>()}).Subscribe([&] { ++units; });
    EXPECT_EQ(units, 1);
}

} // namespace
