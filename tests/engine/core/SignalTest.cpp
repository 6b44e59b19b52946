// The one listener list: order, changes during an emission, the exception
// rule, run-once emission; and the lists built on it keep those rules.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Signal.h"
#include "engine/core/testing/FrameRunner.h"
#include "tests/engine/core/ErrorCapture.h"

namespace Engine
{
namespace
{

using Testing::ErrorCapture;

// Each case has a list of three listeners: "a", an empty one and "b". "a"
// first does the case's change to the list, then notes its call; the list is
// emitted twice and the calls are compared ("|" between the emissions). The
// running emission keeps the listeners it began with.
struct Listeners
{
    Signal<int>::Id A = 0, B = 0;
};

struct ChangeCase
{
    const char* Name;
    std::function<void(Signal<int>&, std::vector<std::string>&, const Listeners&, int)> AChanges;
    const char* Expected;
};

void Note(std::vector<std::string>& calls, const std::string& who, int v)
{
    calls.push_back(who + std::to_string(v));
}

// A listener that only notes its calls.
Signal<int>::Listener Noting(std::vector<std::string>& calls, std::string who)
{
    return [&calls, who = std::move(who)](int v) { Note(calls, who, v); };
}

const ChangeCase changeCases[] = {
    {"RunInOrderAndSkipEmptyListeners", [](auto&, auto&, auto&, int) {}, "a1 b1 | a2 b2"},
    {"AddedDuringAnEmissionRunsFromTheNext",
     [](Signal<int>& s, auto& calls, auto&, int v)
     {
         if (v == 1)
             s.Add(Noting(calls, "added"));
     },
     "a1 b1 | a2 b2 added2"},
    {"RemovedDuringAnEmissionStillRunsInIt",
     [](Signal<int>& s, auto&, const Listeners& l, int) { s.Remove(l.B); }, "a1 b1 | a2"},
    // "a" reads its captured (heap-held) name after removing itself: it must
    // still be alive.
    {"ARemovedListenerKeepsItsStateWhileItRuns",
     [](Signal<int>& s, auto& calls, const Listeners& l, int)
     {
         s.Remove(l.A);
         s.Add(Noting(calls, "added"));
     },
     "a1 b1 | b2 added2"},
    {"ClearedDuringAnEmissionFinishesIt", [](Signal<int>& s, auto&, auto&, int) { s.Clear(); }, "a1 b1 |"},
    {"ANestedEmissionSeesTheChangesBeforeIt",
     [](Signal<int>& s, auto& calls, auto&, int v)
     {
         if (v != 1)
             return;
         s.Add(Noting(calls, "added"));
         s.Emit(10);
     },
     "a10 b10 added10 a1 b1 | a2 b2 added2"},
};

class SignalChanges : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(SignalChanges, MatchExpectedCalls)
{
    Signal<int> signal;
    std::vector<std::string> calls;
    Listeners ids;
    ids.A = signal.Add(
        [&, name = std::string("a, whose name is longer than a small string")](int v)
        {
            GetParam().AChanges(signal, calls, ids, v);
            Note(calls, name.substr(0, 1), v);
        });
    signal.Add(nullptr);
    ids.B = signal.Add(Noting(calls, "b"));

    signal.Emit(1);
    calls.emplace_back("|");
    signal.Emit(2);
    std::string joined;
    for (const auto& call : calls)
        joined += (joined.empty() ? "" : " ") + call;
    EXPECT_EQ(joined, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalChanges, testing::ValuesIn(changeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A listener whose copies are counted: an emission of an unchanged list
// copies none; a change during an emission still leaves a working list.
struct CountedListener
{
    int* Copies;
    int* Calls;
    CountedListener(int* copies, int* calls)
        : Copies(copies)
        , Calls(calls)
    {
    }
    CountedListener(const CountedListener& other)
        : Copies(other.Copies)
        , Calls(other.Calls)
    {
        ++*Copies;
    }
    CountedListener(CountedListener&&) = default;
    CountedListener& operator=(const CountedListener&) = delete;
    CountedListener& operator=(CountedListener&&) = default;
    void operator()(int) const { ++*Calls; }
};

TEST(SignalTest, EmittingAnUnchangedListCopiesNoListener)
{
    int copies = 0, calls = 0;
    Signal<int> signal;
    for (int i = 0; i < 3; ++i)
        signal.Add(CountedListener(&copies, &calls));
    copies = 0;
    for (int i = 0; i < 10; ++i)
        signal.Emit(i);
    EXPECT_EQ(calls, 30);
    EXPECT_EQ(copies, 0);

    // Once a listener changes the list mid-emission, the next emissions are
    // copy-free again.
    const auto changer = signal.Add(
        [&](int v)
        {
            if (v == 0)
                signal.Add(CountedListener(&copies, &calls));
        });
    signal.Emit(0);
    copies = calls = 0;
    signal.Emit(1);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(copies, 0);
    signal.Remove(changer);

    Signal<> once;
    int onceCopies = 0, onceCalls = 0;
    once.Add([counted = CountedListener(&onceCopies, &onceCalls)] { counted(0); });
    onceCopies = 0;
    once.EmitAndClear();
    EXPECT_EQ(onceCalls, 1);
    EXPECT_EQ(onceCopies, 0);
}

TEST(SignalTest, AListDestroyedByItsListenerFinishesTheEmission)
{
    ErrorCapture capture;
    auto owned = std::make_unique<Signal<>>("short-lived listener of a list that is gone by now");
    int after = 0;
    owned->Add([&] { owned.reset(); });
    owned->Add([&] { ++after; });
    owned->Add([] { throw std::runtime_error("late"); });
    owned->Emit();
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(capture.Errors, (std::vector<std::string>{
                                  "Exception in short-lived listener of a list that is gone by now: late"}));
}

TEST(SignalTest, AThrowingListenerIsLoggedAndTheOthersStillRun)
{
    ErrorCapture capture;
    Signal<> signal("test listener");
    int after = 0;
    signal.Add([] { throw std::runtime_error("boom"); });
    signal.Add([] { throw 42; });
    signal.Add([&] { ++after; });

    EXPECT_NO_THROW(signal.Emit());
    EXPECT_EQ(after, 1);
    EXPECT_EQ(capture.Errors, (std::vector<std::string>{"Exception in test listener: boom",
                                                        "Exception in test listener: unknown exception"}));
}

TEST(SignalTest, EmitAndClearRunsEachListenerOnce)
{
    Signal<> signal("once listener");
    int calls = 0, secondCalls = 0, late = 0;
    signal.Add(
        [&]
        {
            ++calls;
            // The list is already empty for anything emitted from inside...
            signal.EmitAndClear();
            signal.Emit();
            // ...and a listener added now stays for the next emission.
            signal.Add([&] { ++late; });
        });
    signal.Add([&] { ++secondCalls; });
    signal.EmitAndClear();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(signal.Count(), 1u);
    EXPECT_EQ(signal.What(), "once listener");
    signal.EmitAndClear();
    signal.EmitAndClear();
    EXPECT_EQ(late, 1);
    EXPECT_TRUE(signal.Empty());
}

TEST(SignalTest, TheListsBuiltOnItKeepTheRule)
{
    Testing::FrameRunner runner;
    ErrorCapture capture;
    int logSeen = 0;
    // A log listener that throws does not stop the others.
    Log::ListenerId throwing =
        Log::AddListener([](Log::Level, std::string_view) { throw std::runtime_error("x"); });
    Log::ListenerId counting = Log::AddListener([&](Log::Level, std::string_view) { ++logSeen; });
    Log::Info("hello");
    Log::RemoveListener(throwing);
    Log::RemoveListener(counting);
    EXPECT_EQ(logSeen, 1);

    // A destroy listener that throws is named after its object.
    GameObject* crate = GameObject::Create("Crate");
    int destroyed = 0;
    crate->AddDestroyListener([] { throw std::runtime_error("gone"); });
    crate->AddDestroyListener([&] { ++destroyed; });
    DestroyImmediate(crate);
    EXPECT_EQ(destroyed, 1);
    ASSERT_FALSE(capture.Errors.empty());
    EXPECT_EQ(capture.Errors.back(), "Exception in destroy listener of 'Crate': gone");
}

} // namespace
} // namespace Engine
