// quorl_solver: plays every stage headless over a grid of pulls through the
// real shooting code and physics; reports the clear rate per stage, writes a
// CSV and an SVG chart, and exits 1 when a stage cannot be cleared.
#include <chrono>
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/app/ContentLocator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/content/StageContent.h"
#include "game/stage/StageData.h"
#include "tools/solver/Solver.h"

int main(int argc, char** argv)
{
    using namespace Quorl::Tools::Solver;
    CLI::App cli{"Plays every stage over a grid of shots and reports which clear it."};
    // Without --content: the folder the game finds (ContentLocator.h), so the
    // installed solver uses the installed content.
    std::string content =
        Engine::App::FindContent(Engine::App::ProcessContentSearch("quorl")).value_or("content").string();
    std::string scenes;
    std::string csvFile = "solver.csv";
    std::string svgFile = "solver.svg";
    int first = 1, last = 0;
    GridOptions grid;
    cli.add_option("--content", content, "content folder (Stages/, Resources/)");
    cli.add_option("--scenes", scenes, "folder with MainGame.scene.json (default <content>/Scenes)");
    cli.add_option("--csv", csvFile, "CSV report file");
    cli.add_option("--svg", svgFile, "SVG chart file");
    cli.add_option("--first", first, "first stage number")->check(CLI::PositiveNumber);
    cli.add_option("--last", last, "last stage number (default: the stage list's length)");
    cli.add_option("--directions", grid.Directions, "pull angles in the grid")->check(CLI::PositiveNumber);
    cli.add_option("--powers", grid.Powers, "pull lengths in the grid")->check(CLI::PositiveNumber);
    std::vector<float> trace;
    cli.add_option("--trace", trace, "ANGLE PULL: play one pull on --first and print the ball's path")
        ->expected(2);
    bool quiet = false;
    cli.add_flag("--quiet", quiet, "no progress lines");
    CLI11_PARSE(cli, argc, argv);

    Engine::Log::SetLevel(Engine::Log::Level::Warning);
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

    TemporarySaveStore store;
    if (trace.size() == 2)
    {
        store.SetProgress(first, false);
        ShotOptions shot = grid.Shot;
        shot.OnFrame = [](int frame, glm::vec3 p, int number)
        { std::cout << fmt::format("{:4} {:7.3f} {:7.3f} {:7.3f} {}\n", frame, p.x, p.y, p.z, number); };
        const glm::vec2 pull = PullFor(trace[0], trace[1]);
        const ShotOutcome o = PlayStage(PullTimeline(shot.TouchStart, pull), shot);
        std::cout << fmt::format("fired {} cleared {} fell {} highest {} {}\n", o.Fired, o.Cleared, o.Fell,
                                 o.HighestNumber, o.Error);
        return o.Cleared ? 0 : 1;
    }
    std::vector<StageReport> reports;
    const auto started = std::chrono::steady_clock::now();
    double simulated = 0;
    bool allClearable = true;
    for (int stage = first; stage <= last; ++stage)
    {
        StageReport r = SolveStage(store, stage, grid);
        simulated += r.SimulatedSeconds;
        allClearable = allClearable && r.Clearable();
        if (!quiet)
            std::cout << fmt::format("stage {:3}: {:4}/{:4} clear ({:5.1f} %), highest {:4}{}{}\n", r.Stage,
                                     r.Clears, r.Shots, 100 * r.ClearRate(), r.HighestNumber,
                                     r.Reaches2048 ? ", 2048 reachable" : "",
                                     r.Error.empty() ? (r.Clears ? "" : "  NOT CLEARABLE")
                                                     : "  ERROR: " + r.Error)
                      << std::flush;
        reports.push_back(std::move(r));
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ofstream csv(csvFile);
    WriteCsv(csv, reports);
    std::ofstream svg(svgFile);
    WriteSvg(svg, reports);
    std::cout << fmt::format("{} stages, {:.1f} s wall, {:.0f} simulated s, {:.0f} simulated s per wall s; "
                             "report {} and {}\n",
                             reports.size(), wall, simulated, wall > 0 ? simulated / wall : 0.0, csvFile,
                             svgFile);
    if (!allClearable)
    {
        std::cerr << "solver: some stages cannot be cleared (see the report)\n";
        return 1;
    }
    return 0;
}
