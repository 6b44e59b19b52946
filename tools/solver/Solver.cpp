#include "tools/solver/Solver.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <fmt/format.h>

namespace Quorl::Tools::Solver
{

glm::vec2 PullFor(float angleDegrees, float length)
{
    const float a = glm::radians(angleDegrees);
    return {std::sin(a) * length, std::cos(a) * length};
}

StageReport SolveStage(TemporarySaveStore& store, int stage, const GridOptions& grid,
                       const std::function<void(int, int)>& progress)
{
    StageReport report;
    report.Stage = stage;
    store.SetProgress(stage, false);
    const int total = grid.Directions * grid.Powers;
    for (int d = 0; d < grid.Directions; ++d)
    {
        const float angle =
            grid.Directions == 1 ? 0.f : -grid.MaxAngle + 2.f * grid.MaxAngle * d / (grid.Directions - 1);
        for (int p = 0; p < grid.Powers; ++p)
        {
            const float length = grid.Powers == 1
                                     ? grid.MaxPull
                                     : grid.MinPull + (grid.MaxPull - grid.MinPull) * p / (grid.Powers - 1);
            // The finger moves from the start by −pull: down for a forward shot.
            const glm::vec2 pull = PullFor(angle, length);
            const auto timeline = PullTimeline(grid.Shot.TouchStart, {pull.x, pull.y});
            const ShotOutcome outcome = PlayStage(timeline, grid.Shot);
            if (!outcome.Error.empty())
            {
                report.Error = outcome.Error;
                return report;
            }
            ++report.Shots;
            report.SimulatedSeconds += outcome.SimulatedSeconds;
            report.HighestNumber = std::max(report.HighestNumber, outcome.HighestNumber);
            if (outcome.Cleared)
            {
                if (report.Clears == 0 || std::abs(angle) < std::abs(report.BestAngle))
                {
                    report.BestAngle = angle;
                    report.BestPull = length;
                }
                ++report.Clears;
            }
            if (progress)
                progress(report.Shots, total);
        }
    }
    report.Reaches2048 = report.HighestNumber >= 2048;
    return report;
}

void WriteCsv(std::ostream& out, const std::vector<StageReport>& reports)
{
    out << "stage,shots,clears,clear_rate,highest_number,reaches_2048,best_angle,best_pull,simulated_seconds,"
           "error\n";
    for (const auto& r : reports)
    {
        std::string error = r.Error;
        std::replace(error.begin(), error.end(), '"', '\'');
        out << fmt::format("{},{},{},{:.4f},{},{},{:.1f},{:.0f},{:.1f},\"{}\"\n", r.Stage, r.Shots, r.Clears,
                           r.ClearRate(), r.HighestNumber, r.Reaches2048 ? "yes" : "no", r.BestAngle,
                           r.BestPull, r.SimulatedSeconds, error);
    }
}

void WriteSvg(std::ostream& out, const std::vector<StageReport>& reports)
{
    const int n = static_cast<int>(reports.size());
    const int barW = 22, gap = 6, left = 60, top = 40, h = 260;
    const int width = left + n * (barW + gap) + 30;
    const int height = top + h + 70;
    out << fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" "
                       "font-family=\"sans-serif\" font-size=\"11\">\n",
                       width, height);
    out << fmt::format("<rect width=\"{}\" height=\"{}\" fill=\"#f6fbff\"/>\n", width, height);
    out << fmt::format("<text x=\"{}\" y=\"22\" font-size=\"15\" font-weight=\"bold\">Clear rate per stage "
                       "(share of the shot grid that clears)</text>\n",
                       left);
    for (int i = 0; i <= 4; ++i)
    {
        const int y = top + h - h * i / 4;
        out << fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#ccd\"/>\n", left, y,
                           width - 20, y);
        out << fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}%</text>\n", left - 6, y + 4,
                           i * 25);
    }
    for (int i = 0; i < n; ++i)
    {
        const auto& r = reports[static_cast<std::size_t>(i)];
        const int x = left + i * (barW + gap) + gap;
        const int barH = static_cast<int>(std::lround(r.ClearRate() * h));
        const char* colour = !r.Clearable() ? "#d33" : r.Reaches2048 ? "#e8b400" : "#4a9a3c";
        out << fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"><title>stage {}: "
                           "{}/{} clear, highest {}</title></rect>\n",
                           x, top + h - barH, barW, std::max(barH, 1), colour, r.Stage, r.Clears, r.Shots,
                           r.HighestNumber);
        out << fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n", x + barW / 2,
                           top + h + 16, r.Stage);
    }
    out << fmt::format("<text x=\"{}\" y=\"{}\">stage (green: clearable, gold: 2048 reachable, red: not "
                       "clearable)</text>\n",
                       left, top + h + 40);
    out << "</svg>\n";
}

} // namespace Quorl::Tools::Solver
