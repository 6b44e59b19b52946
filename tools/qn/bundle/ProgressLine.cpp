/*
 * Draws one terminal line in place and drops updates that would add nothing. Show returns early
 * when output is off, when under 50 ms have passed before completion, or when the text is
 * unchanged; lastDraw, lastLine and drawn carry that state between calls. Finish ends the line and
 * resets the state for another run.
 */
#include "tools/qn/bundle/ProgressLine.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include <fmt/format.h>

namespace QN::Tool
{

ProgressLine::ProgressLine(std::string label, bool quiet)
    : label(std::move(label))
    , active(!quiet && isatty(fileno(stderr)) != 0)
{
}

void ProgressLine::Show(float fraction, const std::string& detail)
{
    if (!active)
        return;
    const float clamped = std::clamp(fraction, 0.f, 1.f);
    const auto now = std::chrono::steady_clock::now();
    if (clamped < 1.f && drawn && now - lastDraw < std::chrono::milliseconds(50))
        return;
    constexpr int Width = 30;
    // Rounds to the nearest cell: 0.5 gives 15 of 30, while 0.99 already gives 30.
    const int filled = static_cast<int>(clamped * Width + 0.5f);
    const std::string line =
        fmt::format("{} [{}{}] {:3}% {}", label, std::string(filled, '#'), std::string(Width - filled, ' '),
                    static_cast<int>(clamped * 100.f), detail);
    if (line == lastLine)
        return;
    std::cerr << "\r" << line << "\033[K" << std::flush;
    lastLine = line;
    lastDraw = now;
    drawn = true;
}

void ProgressLine::Finish()
{
    if (active && drawn)
        std::cerr << "\n" << std::flush;
    drawn = false;
    lastLine.clear();
}

} // namespace QN::Tool
