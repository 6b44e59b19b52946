#pragma once
// A moment with the UTC offset it is shown in, and its custom date format:
// yyyy (year), MM (month), dd (day), HH (hour 00-23), mm (minute),
// ss (second), fff (milliseconds), zzz (UTC offset as +hh:mm or -hh:mm).
// Every other character is written as it is; a backslash writes the next
// character literally.
#include <chrono>
#include <string>
#include <string_view>

namespace QN
{

struct DateTime
{
    std::chrono::system_clock::time_point Time;
    std::chrono::minutes UtcOffset{0};

    // The current moment in the machine's local time zone.
    static DateTime Now();
    static DateTime UtcNow();
    // A moment shown in the local time zone in effect at that moment.
    static DateTime Local(std::chrono::system_clock::time_point time);

    std::string ToString(std::string_view format) const;
};

} // namespace QN
