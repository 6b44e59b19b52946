/*
 * Turns a list of stage numbers into per-stage figures by firing the same grid of pulls at each
 * stage, then renders those figures as a table and a bar chart. SolveStages builds the grid once,
 * numbers the work stage by stage and shot by shot, and hands the numbers to worker processes that
 * play one shot per number. Each outcome is flattened into a fixed-size record, and Aggregate
 * folds one stage's slice of records into a report. Grid order matters throughout: the item number
 * is the only link between a record, its stage and its pull. The two writers only read finished
 * reports.
 */
#include "tools/solver/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

#include <fmt/format.h>

#include "tools/solver/ForkPool.h"

namespace Quorl::Tools::Solver
{

// Angle 0 gives (0, length), a pull straight down. At 30 degrees a length of 100 gives (50, 86.6);
// a negative angle flips only the sideways part.
glm::vec2 PullFor(float angleDegrees, float length)
{
    const float a = glm::radians(angleDegrees);
    return {std::sin(a) * length, std::cos(a) * length};
}

// Size is Directions × Powers, with the power index running fastest. The defaults give 41 × 11 =
// 451 shots: angles 2.5 degrees apart and lengths 40 units apart. SolveStages and Aggregate both
// rely on this order to match shots to records.
std::vector<GridShot> GridShots(const GridOptions& grid)
{
    std::vector<GridShot> shots;
    for (int d = 0; d < grid.Directions; ++d)
    {
        // A single direction means straight down; the special case also avoids dividing by
        // Directions − 1 = 0. With the defaults, d = 20 gives −50 + 100 × 20 / 40 = 0 degrees.
        const float angle =
            grid.Directions == 1 ? 0.f : -grid.MaxAngle + 2.f * grid.MaxAngle * d / (grid.Directions - 1);
        for (int p = 0; p < grid.Powers; ++p)
        {
            // A single power means the full pull, again to avoid a zero divisor. With the
            // defaults, p = 5 gives 100 + 400 × 5 / 10 = 300.
            const float length = grid.Powers == 1
                                     ? grid.MaxPull
                                     : grid.MinPull + (grid.MaxPull - grid.MinPull) * p / (grid.Powers - 1);
            shots.push_back({angle, length});
        }
    }
    return shots;
}

namespace
{
// One shot's outcome as it comes back from a worker process.
struct ShotRecord
{
    bool Cleared = false;
    bool Fell = false;
    bool Rested = false;
    bool Fired = false;
    double TrySeconds = 0;
    int HighestNumber = 2;
    int Frames = 0;
    int Merges = 0;
    int StageBalls = 0;
    int MovingFrames = 0;
    int OffScreenFrames = 0;
    // A fixed array, not a std::string: a string can point to heap memory, and such a pointer
    // means nothing in another process. An empty text marks a shot whose stage was built.
    char Error[200] = {};
};

// Copies the fields Aggregate needs; the final state text stays behind in the worker.
ShotRecord Record(const ShotOutcome& o)
{
    ShotRecord r;
    r.Cleared = o.Cleared;
    r.Fell = o.Fell;
    r.Rested = o.Rested;
    r.Fired = o.Fired;
    r.TrySeconds = o.TrySeconds;
    r.HighestNumber = o.HighestNumber;
    r.Frames = o.Frames;
    r.Merges = o.Merges;
    r.StageBalls = o.StageBalls;
    r.MovingFrames = o.MovingFrames;
    r.OffScreenFrames = o.OffScreenFrames;
    // Cuts a longer message to 199 characters and always ends it with a zero byte.
    std::snprintf(r.Error, sizeof(r.Error), "%s", o.Error.c_str());
    return r;
}

// The nearest-rank percentile (0 for none).
double Percentile(std::vector<double> values, double share)
{
    // Without this the clamp below would get an upper bound of 0, under its lower bound of 1. It
    // happens when no shot of a stage was fired.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Ranks count from 1. Ten values at a share of 0.95 give ceil(9.5) = 10, the largest one; the
    // clamp lifts rank 0 to 1 and keeps rounding from passing the end.
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The stage's report from its shots in grid order; the first shot that could
// not build the stage ends it, as a run over one stage would.
StageReport Aggregate(int stage, const GridOptions& grid, const std::vector<GridShot>& shots,
                      const ShotRecord* records)
{
    StageReport report;
    report.Stage = stage;
    std::vector<double> tries;
    for (std::size_t i = 0; i < shots.size(); ++i)
    {
        const ShotRecord& r = records[i];
        // Leaves 2048 and the percentile at their defaults, while counts from earlier shots
        // remain. The set Error alone makes Clearable() false.
        if (r.Error[0] != '\0')
        {
            report.Error = r.Error;
            return report;
        }
        const GridShot& shot = shots[i];
        // With the default grid, 17 angles (−20 to +20) and 6 lengths (300 to 500) qualify, so 102
        // of 451 shots are firm.
        const bool firm = shot.Pull >= grid.FirmPull && std::abs(shot.Angle) <= grid.FirmAngle;
        ++report.Shots;
        report.StageBalls = r.StageBalls;
        report.FirmShots += firm ? 1 : 0;
        report.SimulatedSeconds += r.Frames * static_cast<double>(grid.Shot.FrameTime);
        // Taken over all shots, cleared or not, and it decides Reaches2048. TopNumber below counts
        // clears only, so the two can differ.
        report.HighestNumber = std::max(report.HighestNumber, r.HighestNumber);
        report.MovingFrames += r.MovingFrames;
        report.OffScreenFrames += r.OffScreenFrames;
        report.Falls += r.Fell ? 1 : 0;
        report.Rests += r.Rested ? 1 : 0;
        // A pull that never passed the threshold has no release to time from, so it stays out of
        // the percentile.
        if (r.Fired)
            tries.push_back(r.TrySeconds);
        if (r.Cleared)
        {
            // Keeps the clearing pull nearest to straight down. The comparison is strict, so a tie
            // keeps the earlier shot: the negative angle before the positive one, and the shorter
            // pull within an angle.
            if (report.Clears == 0 || std::abs(shot.Angle) < std::abs(report.BestAngle))
            {
                report.BestAngle = shot.Angle;
                report.BestPull = shot.Pull;
            }
            ++report.Clears;
            report.FirmClears += firm ? 1 : 0;
            report.MergesInClears += r.Merges;
            report.TopNumber = std::max(report.TopNumber, r.HighestNumber);
            // One clear that merged at least as many times as the stage had balls is enough for
            // the whole stage.
            report.MergeAllReachable = report.MergeAllReachable || r.Merges >= r.StageBalls;
        }
    }
    report.Reaches2048 = report.HighestNumber >= 2048;
    report.P95TrySeconds = Percentile(tries, 0.95);
    return report;
}
} // namespace

std::vector<StageReport> SolveStages(const std::vector<int>& stages, const GridOptions& grid,
                                     const SolveOptions& options)
{
    const std::vector<GridShot> shots = GridShots(grid);
    const int perStage = static_cast<int>(shots.size());
    const int total = perStage * static_cast<int>(stages.size());
    // Each worker keeps its own save store and sets the progress record when
    // its next shot is on another stage.
    const auto makeWorker = [&]() -> std::function<ShotRecord(int)>
    {
        // Shared pointers because std::function needs a copyable callable and the store cannot be
        // copied. Both live as long as the worker's function; 0 in `current` means the record must
        // be set before the next shot.
        auto store = std::make_shared<TemporarySaveStore>();
        auto current = std::make_shared<int>(0);
        // The captured references point to locals of SolveStages, which outlive the workers
        // because RunIndexed is called, and returns, inside it.
        return [&, store, current](int item)
        {
            // With 451 shots a stage, item 1000 is stage index 2 and shot 98: angle index 8 (−30
            // degrees) and power index 10 (500 units).
            const int stage = stages[static_cast<std::size_t>(item / perStage)];
            if (*current != stage)
            {
                store->SetProgress(stage, false);
                *current = stage;
            }
            const GridShot& shot = shots[static_cast<std::size_t>(item % perStage)];
            const glm::vec2 pull = PullPixels(PullFor(shot.Angle, shot.Pull), grid.Shot.Screen);
            // The finger moves from the start by −pull: down for a forward shot.
            const ShotOutcome outcome = PlayStage(PullTimeline(grid.Shot.TouchStart, pull), grid.Shot);
            if (outcome.Cleared)
                *current = 0; // the clear recorded the next stage: set it back for the next shot
            return Record(outcome);
        };
    };
    const std::vector<ShotRecord> records =
        RunIndexed<ShotRecord>(total, options.Jobs, makeWorker, options.Progress);
    // Each stage's records lie side by side, so its slice starts at s × shots.size().
    std::vector<StageReport> reports;
    for (std::size_t s = 0; s < stages.size(); ++s)
        reports.push_back(Aggregate(stages[s], grid, shots, records.data() + s * shots.size()));
    return reports;
}

void WriteCsv(std::ostream& out, const std::vector<StageReport>& reports)
{
    // The column names must stay in the order of the values formatted below.
    out << "stage,shots,clears,clear_rate,firm_clear_rate,highest_number,reaches_2048,merges_per_clear,"
           "offscreen_fraction,best_angle,best_pull,simulated_seconds,falls,rests,p95_try_seconds,top_number,"
           "stage_balls,stars_reachable,error\n";
    for (const auto& r : reports)
    {
        std::string error = r.Error;
        // The error is the only quoted field; a double quote inside it would end the field early.
        std::replace(error.begin(), error.end(), '"', '\'');
        out << fmt::format(
            "{},{},{},{:.4f},{:.4f},{},{},{:.2f},{:.4f},{:.1f},{:.0f},{:.1f},{},{},{:.2f},{},{},{},\"{}\"\n",
            r.Stage, r.Shots, r.Clears, r.ClearRate(), r.FirmClearRate(), r.HighestNumber,
            r.Reaches2048 ? "yes" : "no", r.MergesPerClear(), r.OffScreenFraction(), r.BestAngle, r.BestPull,
            r.SimulatedSeconds, r.Falls, r.Rests, r.P95TrySeconds, r.TopNumber, r.StageBalls,
            r.StarsReachable(), error);
    }
}

void WriteSvg(std::ostream& out, const std::vector<StageReport>& reports)
{
    const int n = static_cast<int>(reports.size());
    const bool dense = n > 40;
    const int barW = dense ? 9 : 22, gap = dense ? 3 : 6, left = 60, top = 40, h = 260;
    const int strip = 40; // the off-screen strip below the bars, 0 … 2 %
    const int width = left + n * (barW + gap) + 30;
    const int height = top + h + strip + 100;
    // SVG y grows downwards, so a rate of 1 lands on y = 40, a rate of 0 on 300 and 0.05 on 287.
    const auto y = [&](double rate) { return top + h - static_cast<int>(std::lround(rate * h)); };
    out << fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" "
                       "font-family=\"sans-serif\" font-size=\"11\">\n",
                       width, height);
    out << fmt::format("<rect width=\"{}\" height=\"{}\" fill=\"#f6fbff\"/>\n", width, height);
    out << fmt::format("<text x=\"{}\" y=\"22\" font-size=\"15\" font-weight=\"bold\">Clear rate per stage "
                       "(share of the shot grid that clears; dots: firm pulls)</text>\n",
                       left);
    for (int i = 0; i <= 4; ++i)
    {
        const int ly = y(i / 4.0);
        out << fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#ccd\"/>\n", left, ly,
                           width - 20, ly);
        out << fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}%</text>\n", left - 6, ly + 4,
                           i * 25);
    }
    out << fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#d33\" "
                       "stroke-dasharray=\"4 3\"/>\n",
                       left, y(0.05), width - 20, y(0.05));
    out << fmt::format("<text x=\"{}\" y=\"{}\" fill=\"#d33\">5%</text>\n", width - 18, y(0.05) + 4);
    const int stripTop = top + h + 28;
    out << fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#fff\" stroke=\"#ccd\"/>\n",
                       left, stripTop, width - 20 - left, strip);
    out << fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">2%</text>\n", left - 6, stripTop + 4);
    out << fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">0</text>\n", left - 6,
                       stripTop + strip + 4);
    for (int i = 0; i < n; ++i)
    {
        const auto& r = reports[static_cast<std::size_t>(i)];
        const int x = left + i * (barW + gap) + gap;
        // At least one pixel high, so a stage with no clears still shows as a red sliver.
        const int barH = std::max(top + h - y(r.ClearRate()), 1);
        // Not clearable is tested first, so a stage that reached 2048 without a clear is red, not
        // gold.
        const char* colour = !r.Clearable() ? "#d33" : r.Reaches2048 ? "#e8b400" : "#4a9a3c";
        // A stage more than twice as hard as the one before gets an outline.
        const bool steep =
            i > 0 && r.ClearRate() < reports[static_cast<std::size_t>(i - 1)].ClearRate() * 0.5;
        out << fmt::format(
            "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"{}><title>stage {}: "
            "{}/{} clear, firm {:.0f}%, highest {}, {:.2f} merges a clear, off-screen "
            "{:.2f}%</title></rect>\n",
            x, top + h - barH, barW, barH, colour, steep ? " stroke=\"#f70\" stroke-width=\"2\"" : "",
            r.Stage, r.Clears, r.Shots, 100 * r.FirmClearRate(), r.HighestNumber, r.MergesPerClear(),
            100 * r.OffScreenFraction());
        if (r.FirmShots > 0)
            out << fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"2.5\" fill=\"#234\"/>\n", x + barW / 2,
                               y(r.FirmClearRate()));
        // Full height at 2 % and capped there: 0.5 % gives 10 of the 40 pixels. Shares that round
        // to 0 draw nothing.
        const int offH = static_cast<int>(std::lround(std::min(r.OffScreenFraction() / 0.02, 1.0) * strip));
        if (offH > 0)
            out << fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#c44\"/>\n", x,
                               stripTop + strip - offH, barW, offH);
        // In a dense chart the labels would run into each other, so only the first stage and
        // multiples of 5 get one.
        if (!dense || r.Stage % 5 == 0 || i == 0)
            out << fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n", x + barW / 2,
                               top + h + 16, r.Stage);
    }
    out << fmt::format("<text x=\"{}\" y=\"{}\">stage (green: clearable, gold: 2048 reachable, red: not "
                       "clearable, orange outline: over 2x harder than the stage before)</text>\n",
                       left, stripTop + strip + 24);
    out << fmt::format("<text x=\"{}\" y=\"{}\">strip: frames with the moving ball off-screen or behind the "
                       "banner (0 to 2%)</text>\n",
                       left, stripTop + strip + 42);
    out << "</svg>\n";
}

} // namespace Quorl::Tools::Solver
