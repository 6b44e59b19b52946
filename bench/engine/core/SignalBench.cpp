// Emitting a list of 4 listeners against calling the same 4 std::function
// objects in a plain loop: an emission adds the exception guard and holding
// the list, and copies nothing.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/core/Signal.h"

namespace
{

constexpr int listenerCount = 4;

void BM_Signal_EmitTo4Listeners(benchmark::State& state)
{
    Engine::Signal<int> signal;
    int sum = 0;
    for (int i = 0; i < listenerCount; ++i)
        signal.Add([&sum](int v) { sum += v; });
    for (auto _ : state)
    {
        signal.Emit(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Signal_EmitTo4Listeners);

void BM_Signal_Bare4FunctionCalls(benchmark::State& state)
{
    std::vector<std::function<void(int)>> listeners;
    int sum = 0;
    for (int i = 0; i < listenerCount; ++i)
        listeners.emplace_back([&sum](int v) { sum += v; });
    for (auto _ : state)
    {
        for (const auto& listener : listeners)
            listener(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Signal_Bare4FunctionCalls);

} // namespace
