// Reading a recorded --input timeline: the loader (JSON, shape checks and the
// line of every entry for its messages) beside the bare JSON parse of the
// same text. Both grow linearly with the recording's length.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/input/InputTimeline.h"

namespace
{

// A recording of `entries` frames, one entry per line, as --record writes it.
std::string Recording(int entries)
{
    Engine::InputTimeline timeline;
    for (int i = 1; i <= entries; ++i)
        timeline.Frames.push_back(
            {i, {{0, {270.f + static_cast<float>(i % 50), 700.f - static_cast<float>(i % 90)}}}});
    return Engine::FormatInputTimeline(timeline);
}

void BM_LoadTimeline(benchmark::State& state)
{
    const std::string text = Recording(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::string error;
        auto timeline = Engine::ParseInputTimeline(text, "bench", error);
        benchmark::DoNotOptimize(timeline);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadTimeline)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BareJsonParse(benchmark::State& state)
{
    const std::string text = Recording(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        auto json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareJsonParse)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
