#pragma once
// The level solver: plays stages over a grid of pulls and reports, per
// stage, the shots tried, the shots that clear (over the whole grid and over
// its firm pulls), the highest number reached, whether 2048 is reachable, the
// merges per clear and how often the camera lost the moving ball; writes the
// table as CSV and the clear rate per stage (the difficulty curve) as an SVG
// chart. The grid runs over several worker processes with the same results
// as one.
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
    // Pull lengths on the 750 × 1334 reference canvas (played in pixels of Shot.Screen).
    float MinPull = 100.f; // the 20 % threshold
    float MaxPull = 500.f; // full power
    // A firm pull: at least this long and at most this far from straight down.
    float FirmPull = 280.f; // reference units: 200 px on the 540 × 960 default window
    float FirmAngle = 20.f;
    ShotOptions Shot;
};

struct GridShot
{
    float Angle = 0; // degrees from straight down
    float Pull = 0;  // reference units
};

// The grid's pulls, angle by angle, each angle from the shortest pull up.
std::vector<GridShot> GridShots(const GridOptions& grid);

struct StageReport
{
    int Stage = 0;
    int Shots = 0;
    int Clears = 0;
    int FirmShots = 0;
    int FirmClears = 0;
    int HighestNumber = 2;
    bool Reaches2048 = false;
    int MergesInClears = 0;
    long MovingFrames = 0;
    long OffScreenFrames = 0;
    double SimulatedSeconds = 0;
    // Over the clears: the highest number reached (the stage's top, the
    // third star) and whether one merged every stage ball (the second).
    int TopNumber = 0;
    bool MergeAllReachable = false;
    int StageBalls = 0;
    int Falls = 0;
    int Rests = 0;
    // 95th percentile of the fired shots' try lengths (release to clear,
    // fall, or rest and beat), seconds.
    double P95TrySeconds = 0;
    std::string Error;
    // One successful pull (angle in degrees, length in reference units), when any.
    float BestAngle = 0, BestPull = 0;

    double ClearRate() const { return Shots ? static_cast<double>(Clears) / Shots : 0.0; }
    double FirmClearRate() const { return FirmShots ? static_cast<double>(FirmClears) / FirmShots : 0.0; }
    double MergesPerClear() const { return Clears ? static_cast<double>(MergesInClears) / Clears : 0.0; }
    double OffScreenFraction() const
    {
        return MovingFrames ? static_cast<double>(OffScreenFrames) / static_cast<double>(MovingFrames) : 0.0;
    }
    bool Clearable() const { return Error.empty() && Clears > 0; }
    // The most stars a try can earn (0 when nothing clears).
    int StarsReachable() const { return Clears ? 2 + (MergeAllReachable ? 1 : 0) : 0; }
};

struct SolveOptions
{
    int Jobs = 1;                                      // worker processes
    std::function<void(int done, int total)> Progress; // shots played so far
};

// The pull vector (x sideways, y downwards, in the length's units) for an angle and a length.
glm::vec2 PullFor(float angleDegrees, float length);

// Plays each stage number over the grid, in a fresh save store per worker
// (the progress record set to the stage played). Reports in `stages` order.
std::vector<StageReport> SolveStages(const std::vector<int>& stages, const GridOptions& grid,
                                     const SolveOptions& options = {});

void WriteCsv(std::ostream& out, const std::vector<StageReport>& reports);
void WriteSvg(std::ostream& out, const std::vector<StageReport>& reports);

} // namespace Quorl::Tools::Solver
