// A send on the frame path (the wrapper call down to the local store's queue
// push, the writer thread running beside it) against a bare std::deque push
// of the same event record.
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "quorl/services/analytics/AnalyticsEventStore.h"
#include "quorl/services/analytics/EventAnalyticsManager.h"
#include "quorl/services/analytics/LocalEventAnalyticsSdk.h"
#include "quorl/services/analytics/LocalProgressionAnalyticsSdk.h"
#include "quorl/services/analytics/ProgressionAnalyticsManager.h"

namespace
{

using namespace Quorl;
using namespace Quorl::Services;

// Only builds a path and creates nothing. The random number in the name gives each call its own
// database, so repeated runs of a benchmark don't find rows from an earlier one.
std::filesystem::path BenchFile()
{
    return std::filesystem::temp_directory_path() /
           ("quorl-bench-analytics-" + std::to_string(std::random_device{}()) + ".sqlite");
}

void BM_EventAnalyticsSend(benchmark::State& state)
{
    const auto file = BenchFile();
    auto store = std::make_shared<AnalyticsEventStore>(file);
    auto sdk = std::make_shared<LocalEventAnalyticsSdk>(store);
    EventAnalyticsManager::Use(sdk);
    EventAnalyticsManager::Initialize();
    // Opening and initialisation are waited for here, ahead of the loop, so that the timed part
    // holds sends and not start-up.
    store->WaitUntilOpen();
    while (!EventAnalyticsManager::IsInitialized())
    {
    }
    int stage = 1;
    for (auto _ : state)
        EventAnalyticsManager::SendClearStageEvent(stage++);
    // The manager and this function let go of the sdk first. The local store pointer stays, as
    // Close and WrittenCount are still needed after the loop.
    EventAnalyticsManager::Use(nullptr);
    sdk.reset();
    store->Close();
    state.counters["written"] = static_cast<double>(store->WrittenCount());
    std::filesystem::remove(file);
    // SQLite may keep "-wal" and "-shm" files beside the database in write-ahead mode. Removing a
    // file that isn't there returns false and doesn't throw.
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
}
BENCHMARK(BM_EventAnalyticsSend);

void BM_ProgressionAnalyticsSend(benchmark::State& state)
{
    const auto file = BenchFile();
    auto store = std::make_shared<AnalyticsEventStore>(file);
    // The sdk is passed as a temporary, so there is no local pointer to reset before the store is
    // closed.
    ProgressionAnalyticsManager::Use(std::make_shared<LocalProgressionAnalyticsSdk>(store));
    ProgressionAnalyticsManager::Initialize();
    store->WaitUntilOpen();
    int stage = 1;
    // Two rows per send: the design event and the progression event.
    for (auto _ : state)
        ProgressionAnalyticsManager::SendClearStageEvent(stage++);
    ProgressionAnalyticsManager::Use(nullptr);
    store->Close();
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::remove(file.string() + "-shm");
}
BENCHMARK(BM_ProgressionAnalyticsSend);

void BM_BareDequePush(benchmark::State& state)
{
    std::deque<AnalyticsEvent> queue;
    int stage = 1;
    for (auto _ : state)
    {
        // The record is built inside the loop, so its string copies count towards the baseline
        // along with the push.
        AnalyticsEvent event;
        event.Service = LocalEventAnalyticsSdk::ServiceName;
        event.Kind = "event";
        event.Name = "StageScene";
        event.ParameterName = "ClearStage";
        event.Value = std::to_string(stage++);
        queue.push_back(std::move(event));
        // Bounds memory over long runs: the push that brings the size to 100001 empties the queue,
        // and that clearing is timed too.
        if (queue.size() > 100000)
            queue.clear();
    }
    benchmark::DoNotOptimize(queue);
}
BENCHMARK(BM_BareDequePush);

} // namespace
