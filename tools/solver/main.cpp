// quorl_solver: plays every stage headless over a grid of pulls through the
// real shooting code and physics, on every core; reports the clear rate per
// stage, the firm pulls' clear rate, merges per clear and the camera's
// framing, writes a CSV and an SVG chart where asked (--csv, --svg), and exits 1 when a stage cannot be
// cleared or misses a required figure.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/app/CommandLine.h"
#include "engine/app/ContentLocator.h"
#include "engine/assets/Resources.h"
#include "engine/core/LogSink.h"
#include "qn/startup/ConfigHooks.h"
#include "quorl/play/content/StageContent.h"
#include "quorl/play/stage/StageData.h"
#include "tools/solver/ForkPool.h"
#include "tools/solver/Solver.h"

#include <unistd.h>

namespace
{
// A one-line bar on the terminal: shots done, share, elapsed and time left.
std::function<void(int, int)> ProgressBar(std::chrono::steady_clock::time_point started)
{
    // Shared, so copies of the returned callback go on from the same state. The −1 pair matches no
    // real count, so the first call draws.
    auto drawn = std::make_shared<std::pair<int, int>>(-1, -1); // items and per mille last drawn
    return [started, drawn](int done, int total)
    {
        const int width = 30;
        const int filled = total ? done * width / total : width;
        // The 1000LL makes the product 64-bit; in int it would overflow from about 2.1 million
        // shots.
        const int permille = total ? static_cast<int>(1000LL * done / total) : 1000;
        // Redraw when the bar moves, and the finished bar once.
        if (done == drawn->first || (permille == drawn->second && done != total))
            return;
        *drawn = {done, permille};
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Assumes the remaining shots take as long as those done: 100 of 400 in 20 s leaves 60 s.
        const double left = done > 0 ? elapsed * (total - done) / done : 0.0;
        // The carriage return redraws over the same line, and only the finished bar ends it with a
        // newline. It goes to stderr, so the report on stdout stays free of it.
        std::fprintf(stderr, "\r[%s%s] %d/%d shots %5.1f %%  %.0f s, %.0f s left ",
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), done, total,
                     permille / 10.0, elapsed, left);
        if (done == total)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    };
}
} // namespace

// Returns 0 when every stage passes, 1 when a stage cannot be cleared or misses a figure, and 2
// when the run could not be set up, played or written. Setup comes first because the grid's
// options, the banner edge among them, must be complete before SolveStages plays anything.
int main(int argc, char** argv)
{
    QN::Startup::InstallConfigHooks();
    using namespace Quorl::Tools::Solver;
    CLI::App cli{"Plays every stage over a grid of shots and reports which clear it."};
    // Without --content: the folder the game finds (ContentLocator.h), so the
    // installed solver uses the installed content.
    std::string content =
        Engine::App::FindContent(Engine::App::ProcessContentSearch("quorl")).value_or("content").string();
    std::string scenes;
    std::string csvFile, svgFile;
    // A `last` of 0 or less is replaced by the stage list's length once the list is loaded.
    int first = 1, last = 0;
    GridOptions grid;
    cli.add_option("--content", content, "content folder (Stages/, Resources/)");
    cli.add_option("--scenes", scenes, "folder with MainGame.scene.json (default <content>/Scenes)");
    cli.add_option("--csv", csvFile, "write the per-stage report to this CSV file");
    cli.add_option("--svg", svgFile, "write the clear-rate chart to this SVG file");
    cli.add_option("--first", first, "first stage number")->check(Engine::App::PositiveNumber());
    cli.add_option("--last", last, "last stage number (default: the stage list's length)");
    cli.add_option("--directions", grid.Directions, "pull angles in the grid")
        ->check(Engine::App::PositiveNumber());
    cli.add_option("--powers", grid.Powers, "pull lengths in the grid")->check(Engine::App::PositiveNumber());
    cli.add_option("--max-angle", grid.MaxAngle, "widest pull angle from straight down, degrees")
        ->check(CLI::Range(0.f, 89.f));
    cli.add_option("--min-pull", grid.MinPull,
                   "shortest pull in the grid, units of the 750x1334 reference canvas")
        ->check(Engine::App::PositiveNumber());
    cli.add_option("--max-pull", grid.MaxPull, "longest pull in the grid, reference units")
        ->check(Engine::App::PositiveNumber());
    cli.add_option("--frame-time", grid.Shot.FrameTime, "seconds per frame (1/30 by default; 1/24 … 1/144)")
        ->check(CLI::Range(1.f / 1000.f, 1.f / 3.f));
    cli.add_flag("--jittery-clock", grid.Shot.JitteryClock,
                 "frame times drawn between half and one and a half --frame-time (a fixed seed)");
    // 0 turns the check off.
    double maxP95Try = 0;
    cli.add_option("--max-p95-try", maxP95Try,
                   "fail (exit 1) when a stage's 95th-percentile try lasts longer than this, seconds");
    // Read before parsing so that the help text can show this machine's number.
    int jobs = AvailableCores();
    cli.add_option("--jobs,-j", jobs,
                   "worker processes (default: every core, here " + std::to_string(jobs) + ")")
        ->check(Engine::App::PositiveNumber());
    // A share of 0 can never be undercut, so the default requires nothing.
    double minFirmRate = 0;
    cli.add_option("--min-firm-clear-rate", minFirmRate,
                   "fail (exit 1) when a stage clears fewer of its firm pulls than this share")
        ->check(CLI::Range(0.0, 1.0));
    // The off-screen share is compared with a strict "more than", so 1 lets every stage through.
    double maxOffScreen = 1;
    cli.add_option("--max-offscreen", maxOffScreen,
                   "fail (exit 1) when the camera loses the moving ball in more than this share of frames")
        ->check(CLI::Range(0.0, 1.0));
    // Empty unless --trace was given, and then exactly two values; the size test further down
    // tells the two modes apart.
    std::vector<float> trace;
    cli.add_option("--trace", trace,
                   "ANGLE PULL: play one pull (reference units) on --first and print the ball's path")
        ->expected(2);
    bool quiet = false;
    cli.add_flag("--quiet,-q", quiet, "no progress bar and no per-stage lines");
    Engine::App::AddVersionFlag(cli, "quorl_solver", QUORL_VERSION);
    // A returned value is the exit code of a run that ends here; no value means go on.
    if (const std::optional<int> done = Engine::App::ParseCommandLine(cli, argc, argv, "quorl_solver"))
        return *done;

    Engine::Log::SetLevel(Engine::Log::Level::Warning);
    // Must come before the stage list is loaded and the banner measured, since both depend on the
    // content folder.
    Engine::Resources::SetContentDirectory(content);
    Quorl::Game::StageContent::ClearCache();
    UseSceneDirectory(scenes.empty() ? std::filesystem::path(content) / "Scenes"
                                     : std::filesystem::path(scenes));
    RegisterComponents();

    std::string error;
    auto list = Quorl::Game::StageContent::Load<Quorl::Game::Stage::StageDataList>("StageDataList", error);
    if (!list)
    {
        std::cerr << "solver: " << error << "\n";
        return 2;
    }
    if (last <= 0)
        last = static_cast<int>(list->DataList.size());

    // Equal bounds are allowed and play the same length for each power. Reversed ones would make
    // the grid run from long to short, against the order GridShots promises.
    if (grid.MinPull > grid.MaxPull)
    {
        std::cerr << "solver: --min-pull " << grid.MinPull << " is above --max-pull " << grid.MaxPull << "\n";
        return 2;
    }
    const std::optional<float> bannerTop = BannerStripTop(grid.Shot.Screen, error);
    if (!bannerTop)
    {
        std::cerr << "solver: " << error
                  << "; the framing is measured above the banner, so nothing is measured (check --scenes and "
                     "--content)\n";
        return 2;
    }
    // Stored in the grid's shot options, which SolveStages passes to each shot and the trace
    // copies.
    grid.Shot.BannerTop = *bannerTop;
    // Trace mode plays one shot in this process, with no workers, reports or required figures. It
    // returns 0 only when the shot clears.
    if (trace.size() == 2)
    {
        TemporarySaveStore store;
        store.SetProgress(first, false);
        // A copy, so the tracing callback stays out of the grid's own options.
        ShotOptions shot = grid.Shot;
        shot.OnFrame = [](int frame, glm::vec3 p, int number)
        { std::cout << fmt::format("{:4} {:7.3f} {:7.3f} {:7.3f} {}\n", frame, p.x, p.y, p.z, number); };
        const glm::vec2 pull = PullPixels(PullFor(trace[0], trace[1]), shot.Screen);
        const ShotOutcome o = PlayStage(PullTimeline(shot.TouchStart, pull), shot);
        std::cout << fmt::format("fired {} cleared {} fell {} rested {} highest {} try {:.2f} s {}\n",
                                 o.Fired, o.Cleared, o.Fell, o.Rested, o.HighestNumber, o.TrySeconds,
                                 o.Error);
        return o.Cleared ? 0 : 1;
    }
    std::vector<int> stages;
    for (int stage = first; stage <= last; ++stage)
        stages.push_back(stage);
    SolveOptions options;
    options.Jobs = jobs;
    // Only for a terminal: in a redirected log the carriage returns would pile up as text.
    if (!quiet && ::isatty(STDERR_FILENO))
        options.Progress = ProgressBar(std::chrono::steady_clock::now());
    const auto started = std::chrono::steady_clock::now();
    std::vector<StageReport> reports;
    try
    {
        reports = SolveStages(stages, grid, options);
    }
    catch (const std::exception& e)
    {
        // The leading newline moves the message off a half-drawn progress bar.
        std::cerr << "\nsolver: " << e.what() << "\n";
        return 2;
    }
    double simulated = 0;
    bool allClearable = true, figuresMet = true;
    for (const StageReport& r : reports)
    {
        simulated += r.SimulatedSeconds;
        allClearable = allClearable && r.Clearable();
        // A grid without firm pulls, such as one with --max-pull 200, cannot miss this figure.
        // With 102 firm shots and 60 clears the rate is 0.588, which fails a required 0.6.
        const bool firmLow = r.FirmShots > 0 && r.FirmClearRate() < minFirmRate;
        const bool offScreen = r.OffScreenFraction() > maxOffScreen;
        const bool longTries = maxP95Try > 0 && r.P95TrySeconds > maxP95Try;
        // Stays false after the first miss, but the loop goes on so that every stage is still
        // printed.
        figuresMet = figuresMet && !firmLow && !offScreen && !longTries;
        if (!quiet)
            std::cout << fmt::format(
                "stage {:3}: {:4}/{:4} clear ({:5.1f} %), firm {:5.1f} %, highest {:4}, "
                "{:.2f} merges a clear, off-screen {:.2f} %, p95 try {:.2f} s{}{}{}{}{}\n",
                r.Stage, r.Clears, r.Shots, 100 * r.ClearRate(), 100 * r.FirmClearRate(), r.HighestNumber,
                r.MergesPerClear(), 100 * r.OffScreenFraction(), r.P95TrySeconds,
                r.Reaches2048 ? ", 2048 reachable" : "",
                r.Error.empty() ? (r.Clears ? "" : "  NOT CLEARABLE") : "  ERROR: " + r.Error,
                firmLow ? "  FIRM PULLS BELOW THE REQUIRED SHARE" : "",
                offScreen ? "  BALL OFF-SCREEN TOO OFTEN" : "", longTries ? "  TRIES TOO LONG" : "");
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Written before the verdict below, so a run that exits 1 still leaves its reports to look at.
    for (const std::string& file : {csvFile, svgFile})
    {
        if (file.empty())
            continue;
        std::ofstream out(file);
        if (file == csvFile)
            WriteCsv(out, reports);
        else
            WriteSvg(out, reports);
        // Closing flushes the buffer, so a late write error such as a full disk shows in the
        // stream state tested next. Left to the destructor, it would go unnoticed.
        out.close();
        if (!out)
        {
            std::cerr << "solver: cannot write the report to " << file
                      << " (check that its folder exists and is writable)\n";
            return 2;
        }
    }
    std::string written;
    // Builds the tail of the summary, "; report a.csv and b.svg", or nothing when no file was
    // asked for.
    for (const std::string& file : {csvFile, svgFile})
        if (!file.empty())
            written += (written.empty() ? "; report " : " and ") + file;
    // Simulated seconds per wall second shows the gain from more jobs; the guard avoids dividing
    // by a zero wall time.
    std::cout << fmt::format(
        "{} stages, {} jobs, {:.1f} s wall, {:.0f} simulated s, {:.0f} simulated s per wall s; "
        "framing on {}x{} above the banner's top edge at {:.1f} px from the bottom{}\n",
        reports.size(), jobs, wall, simulated, wall > 0 ? simulated / wall : 0.0, grid.Shot.Screen.x,
        grid.Shot.Screen.y, grid.Shot.BannerTop, written);
    // A stage that could not be built counts here too, because Clearable() needs an empty Error.
    // Both messages can appear in one run.
    if (!allClearable)
        std::cerr << "solver: some stages cannot be cleared (see the report)\n";
    if (!figuresMet)
        std::cerr << "solver: some stages miss the required clear rate or framing (see the report)\n";
    if (!allClearable || !figuresMet)
        return 1;
    return 0;
}
