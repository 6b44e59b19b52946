/*
 * Turns a time point into local time text, taking the date, clock and UTC offset from the C
 * library and the milliseconds from the time point itself.
 */
#include "qn/network/ActionTime.h"

#include <cstdio>
#include <ctime>

namespace QN::Network
{

std::string FormatActionTime(std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    const long offset = local.tm_gmtoff;
    // The sign is printed separately, so hours and minutes come from the absolute value: -12600
    // seconds gives 12600, then 3 and 30, printed as -03:30.
    const long offsetAbs = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02dt%02d%02d%02d%c%02ld:%02ld%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', offsetAbs / 3600, (offsetAbs % 3600) / 60,
                  static_cast<int>(millis < 0 ? millis + 1000 : millis));
    return text;
}

} // namespace QN::Network
