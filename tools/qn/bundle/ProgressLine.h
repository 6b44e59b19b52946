#pragma once
// Progress of long work on standard error: one line redrawn in place while
// standard error is a terminal; nothing at all when it is not (a log or a
// pipe) or when the user asked for quiet.
#include <chrono>
#include <string>

namespace QN::Tool
{

class ProgressLine
{
public:
    ProgressLine(std::string label, bool quiet);
    // Redraws the line with `fraction` (0 … 1) and `detail`; at most about
    // twenty times a second, except for the last step.
    void Show(float fraction, const std::string& detail);
    // Ends the line so that later output starts on a line of its own.
    void Finish();
    bool Active() const { return active; }

private:
    std::string label;
    bool active;
    bool drawn = false;
    std::string lastLine;
    std::chrono::steady_clock::time_point lastDraw;
};

} // namespace QN::Tool
