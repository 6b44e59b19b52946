// The debug log beside the bare container work it is built on: appending an
// entry (with the debug flag read on every call) and building the viewer's
// report, which the log viewer does on every GUI pass while it is shown.
#include <deque>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "qn/log/QNDebug.h"
#include "qn/config/BasicConfig.h"

namespace
{

void DebugOn()
{
    auto config = std::make_shared<QN::BasicConfig>();
    config->SetIsDebugMode(true);
    QN::BasicConfig::SetInstance(config);
}

void BM_QNDebugAddLogWarning(benchmark::State& state)
{
    DebugOn();
    QN::QNDebug log("Bench");
    const std::string message = "retry 2 of command user/login";
    for (auto _ : state)
    {
        log.AddLogWarning(message);
        if (log.Logs().size() >= 4096)
            log.Clear();
    }
}
BENCHMARK(BM_QNDebugAddLogWarning);

void BM_BareDequeWarning(benchmark::State& state)
{
    std::deque<std::string> logs;
    const std::string message = "retry 2 of command user/login";
    for (auto _ : state)
    {
        logs.push_back("<color=yellow>" + message + "</color>");
        if (logs.size() >= 4096)
            logs.clear();
    }
}
BENCHMARK(BM_BareDequeWarning);

void BM_QNDebugAddLogFormat(benchmark::State& state)
{
    DebugOn();
    QN::QNDebug log("Bench");
    for (auto _ : state)
    {
        log.AddLogFormat("stage {0:D3} cleared in {1} shots", 7, 3);
        if (log.Logs().size() >= 4096)
            log.Clear();
    }
}
BENCHMARK(BM_QNDebugAddLogFormat);

void BM_QNDebugOutput(benchmark::State& state)
{
    DebugOn();
    QN::QNDebug log("Bench");
    for (int i = 0; i < state.range(0); ++i)
        log.AddLog("entry number " + std::to_string(i) + " of the basic log");
    log.AddKey("url", "http://127.0.0.1/api");
    for (auto _ : state)
        benchmark::DoNotOptimize(log.Output());
}
BENCHMARK(BM_QNDebugOutput)->Arg(100)->Arg(1000);

void BM_BareJoin(benchmark::State& state)
{
    std::deque<std::string> logs;
    for (int i = 0; i < state.range(0); ++i)
        logs.push_back("entry number " + std::to_string(i) + " of the basic log");
    for (auto _ : state)
    {
        std::string joined;
        for (const auto& entry : logs)
        {
            joined += entry;
            joined += '\n';
        }
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(BM_BareJoin)->Arg(100)->Arg(1000);

} // namespace
