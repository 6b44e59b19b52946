// The debug log beside the bare container work it is built on: appending an
// entry (with the debug flag read on every call) and building the viewer's
// report. And one GUI frame of the shown log viewer (headless developer GUI,
// 540 x 960) with 1k to 100k entries, beside a bare ImGui list clipper
// drawing the same lines in a pane of the same size.
#include <deque>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <imgui.h>

#include "engine/gui/DevGui.h"
#include "engine/render/GraphicsDevice.h"
#include "qn/config/BasicConfig.h"
#include "qn/devtools/logviewer/LogViewerOverlay.h"
#include "qn/log/LogViewer.h"
#include "qn/log/QNDebug.h"
#include "qn/startup/ConfigHooks.h"

namespace
{

// The log reads the debug flag through the hook start-up installs.
void DebugOn()
{
    // Hooks go in before the config instance is set. Each benchmark that logs calls this again, so
    // it starts with the flag on whatever an earlier one left behind.
    QN::Startup::InstallConfigHooks();
    auto config = std::make_shared<QN::BasicConfig>();
    config->SetIsDebugMode(true);
    QN::BasicConfig::SetInstance(config);
}

void BM_QNDebugAddLogWarning(benchmark::State& state)
{
    // The flag has to be on before the timed loop, because the log asks for it on every append.
    DebugOn();
    QN::QNDebug log("Bench");
    const std::string message = "retry 2 of command user/login";
    for (auto _ : state)
    {
        // The message is built once outside the loop, so the time covers only what the log does
        // with it.
        log.AddLogWarning(message);
        // Emptying the log at 4096 entries bounds memory however many iterations the library
        // picks. The cost of clearing stays in the measurement, and BM_BareDequeWarning clears at
        // the same count so that both carry it.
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
        // Builds a fresh string per entry, as a log must: 14 characters of opening tag, 29 of
        // message and 8 of closing tag make 51.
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
        // One placeholder carries a format specifier and the other is plain. Both arguments are
        // integers, so number formatting is part of the cost.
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
    // The entries are added before timing starts; only building the report from them is measured,
    // at 100 and 1000 entries.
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
        // The string starts empty without a reserve, so its repeated growth is counted as part of
        // the join.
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

// Shared by both frame benchmarks so that they draw identical lines: 1234 gives "entry number 1234
// of the basic log, stage 34".
std::string EntryText(int i)
{
    return "entry number " + std::to_string(i) + " of the basic log, stage " + std::to_string(i % 100);
}

// Scope guard for the GUI. Declare it first in a benchmark: it is then destroyed last, after the
// logs or lines that the drawing reads.
struct ShownGui
{
    ShownGui()
    {
        DebugOn();
        Engine::Graphics::SetTargetSize(540, 960);
        Engine::Gui::DevGui::Start();
    }
    ~ShownGui() { Engine::Gui::DevGui::Stop(); }
    static void Frames(benchmark::State& state)
    {
        // These warm-up frames run outside the timed loop, so one-time set-up does not distort the
        // mean.
        for (int i = 0; i < 3; ++i) // glyphs loaded, layouts made
            Engine::Gui::DevGui::RunFrame();
        for (auto _ : state)
            Engine::Gui::DevGui::RunFrame();
    }
};

void BM_LogViewerFrame(benchmark::State& state)
{
    ShownGui gui;
    QN::LogViewerOverlay::Install();
    QN::LogViewer* viewer = QN::LogViewer::CreateInstance();
    // Feeds a drag by hand from 10 to 530 across the 540 wide target, since a headless run has no
    // finger to open the viewer. The two steps must stay in this order.
    viewer->StepSwipe(false, true, 10.f, 540.f);
    viewer->StepSwipe(false, true, 530.f, 540.f);
    QN::QNDebug log("Bench", true);
    for (int i = 0; i < state.range(0); ++i)
        log.AddLog(EntryText(i));
    // The viewer is given the address of a local, so the overlay is uninstalled below before the
    // log goes out of scope.
    viewer->SelectLog(&log);
    ShownGui::Frames(state);
    QN::LogViewerOverlay::Uninstall();
}
BENCHMARK(BM_LogViewerFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_BareImGuiClipperFrame(benchmark::State& state)
{
    ShownGui gui;
    std::deque<std::string> lines;
    for (int i = 0; i < state.range(0); ++i)
        lines.push_back(EntryText(i));
    // The callback captures the lines by reference; it must be removed before they are destroyed,
    // hence the id kept for the end of the function.
    const auto id = Engine::Gui::DevGui::AddDrawCallback(
        [&]
        {
            ImGui::SetNextWindowPos({0.f, 0.f});
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("Bare", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::BeginChild("Lines", {0.f, 880.f}, true);
            // The clipper submits only the rows in view, so with 100000 entries the loop below
            // still touches about one pane of lines. It relies on all rows having the same height.
            ImGuiListClipper clipper;
            clipper.Begin(static_cast<int>(lines.size()));
            while (clipper.Step())
                for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
                    ImGui::TextUnformatted(lines[static_cast<std::size_t>(i)].c_str());
            ImGui::EndChild();
            ImGui::End();
        });
    ShownGui::Frames(state);
    Engine::Gui::DevGui::RemoveDrawCallback(id);
}
BENCHMARK(BM_BareImGuiClipperFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
