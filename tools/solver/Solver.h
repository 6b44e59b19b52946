#pragma once
// The level solver: plays every stage over a grid of pulls and reports, per
// stage, the shots tried, the shots that clear, the highest number reached
// and whether 2048 is reachable; writes the table as CSV and the clear rate
// per stage (the difficulty curve) as an SVG chart.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/solver/HeadlessStage.h"

namespace Quorl::Tools::Solver
{

struct GridOptions
{
    int Directions = 41;   // pull angles, evenly from −MaxAngle to +MaxAngle
    int Powers = 11;       // pull lengths, evenly from MinPull to MaxPull
    float MaxAngle = 50.f; // degrees from straight down
    float MinPull = 100.f; // pixels (the 20 % threshold)
    float MaxPull = 500.f; // pixels (full power)
    ShotOptions Shot;
};

struct StageReport
{
    int Stage = 0;
    int Shots = 0;
    int Clears = 0;
    int HighestNumber = 2;
    bool Reaches2048 = false;
    double SimulatedSeconds = 0;
    std::string Error;
    // One successful pull (angle in degrees, length in pixels), when any.
    float BestAngle = 0, BestPull = 0;

    double ClearRate() const { return Shots ? static_cast<double>(Clears) / Shots : 0.0; }
    bool Clearable() const { return Error.empty() && Clears > 0; }
};

// The pull vector (pixels, x sideways, y downwards) for an angle and a length.
glm::vec2 PullFor(float angleDegrees, float length);

// Plays one stage number over the grid. The progress record is set to that stage.
StageReport SolveStage(TemporarySaveStore& store, int stage, const GridOptions& grid,
                       const std::function<void(int done, int total)>& progress = {});

void WriteCsv(std::ostream& out, const std::vector<StageReport>& reports);
void WriteSvg(std::ostream& out, const std::vector<StageReport>& reports);

} // namespace Quorl::Tools::Solver
