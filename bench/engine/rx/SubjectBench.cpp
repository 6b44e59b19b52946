// One value pushed through a subject to 10 subscribers, beside the bare
// equivalent: calling 10 std::functions.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/rx/Subject.h"

namespace
{

// Sends a rising number to ten lambdas that add it to one sum, first through Subject::OnNext and
// then in a plain loop over a vector, so the gap between the two is the subject's own cost.
constexpr int subscriberCount = 10;

void SubjectTenSubscribers(benchmark::State& state)
{
    Engine::Rx::Subject<int> subject;
    long long sum = 0;
    std::vector<Engine::Rx::Disposable> subscriptions;
    for (int i = 0; i < subscriberCount; ++i)
    {
        subscriptions.push_back(subject.Subscribe([&sum](int v) { sum += v; }));
    }
    int value = 0;
    for (auto _ : state)
    {
        subject.OnNext(++value);
        // Marks the sum as used, so the compiler cannot drop the additions.
        benchmark::DoNotOptimize(sum);
    }
    // The callbacks refer to the local sum, so they are detached while it still exists.
    for (auto& s : subscriptions)
    {
        s.Dispose();
    }
}
BENCHMARK(SubjectTenSubscribers);

void TenStdFunctions(benchmark::State& state)
{
    long long sum = 0;
    std::vector<std::function<void(int)>> callbacks;
    for (int i = 0; i < subscriberCount; ++i)
    {
        callbacks.emplace_back([&sum](int v) { sum += v; });
    }
    int value = 0;
    for (auto _ : state)
    {
        ++value;
        for (auto& f : callbacks)
        {
            f(value);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(TenStdFunctions);

} // namespace
