// The level solver's grid over the first stages at 1, 2 and every core: the
// same shots and the same report, so the wall time per job count is the
// speed-up of the worker processes (the aim: at least 0.8 × the cores).
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

#include "engine/assets/Resources.h"
#include "engine/core/LogSink.h"
#include "tools/solver/ForkPool.h"
#include "tools/solver/Solver.h"

namespace
{
namespace Solver = Quorl::Tools::Solver;
const std::filesystem::path Content = QUORL_CONTENT_DIR;

void BM_SolverGrid(benchmark::State& state)
{
    static const bool ready = []
    {
        Engine::Log::SetLevel(Engine::Log::Level::Warning);
        Engine::Resources::SetContentDirectory(Content);
        Solver::UseSceneDirectory(Content / "Scenes");
        Solver::RegisterComponents();
        return true;
    }();
    (void)ready;
    Solver::GridOptions grid;
    grid.Directions = 15;
    grid.Powers = 8;
    std::string error;
    grid.Shot.BannerTop = Solver::BannerStripTop(grid.Shot.Screen, error).value_or(0.f);
    const std::vector<int> stages{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Solver::SolveOptions options;
    options.Jobs = static_cast<int>(state.range(0));
    int clears = 0;
    for (auto _ : state)
    {
        const auto reports = Solver::SolveStages(stages, grid, options);
        clears = reports.front().Clears;
        benchmark::DoNotOptimize(clears);
    }
    const double shots = static_cast<double>(stages.size()) * grid.Directions * grid.Powers;
    state.counters["shots"] = shots;
    state.counters["shots_per_s"] = benchmark::Counter(shots, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SolverGrid)
    ->Arg(1)
    ->Arg(2)
    ->Arg(Solver::AvailableCores())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
} // namespace
