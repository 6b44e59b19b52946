// The one listener list: order, changes during an emission, the exception
// rule, run-once emission; and the lists built on it keep those rules.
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

TEST(SignalTest, ListenersRunInOrderAndChangesApplyFromTheNextEmission)
{
    Signal<int> signal;
    std::vector<std::string> calls;
    Signal<int>::Id second = 0;
    signal.Add(
        [&](int v)
        {
            calls.push_back("first " + std::to_string(v));
            // Removing a listener and adding one inside the emission: the
            // running emission still calls the listeners it began with.
            signal.Remove(second);
            signal.Add([&](int w) { calls.push_back("added " + std::to_string(w)); });
        });
    second = signal.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
    signal.Add(nullptr); // skipped

    signal.Emit(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"}));
    calls.clear();
    signal.Emit(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
    EXPECT_EQ(signal.Count(), 4u); // first, the empty one, two added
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
    Signal<> signal;
    int calls = 0;
    signal.Add([&] { ++calls; });
    signal.Add([&] { ++calls; });
    signal.EmitAndClear();
    signal.EmitAndClear();
    EXPECT_EQ(calls, 2);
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
