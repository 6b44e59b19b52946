#include "qn/core/format/DateTime.h"

#include <cstdio>
#include <ctime>

namespace QN
{

DateTime DateTime::Now()
{
    return Local(std::chrono::system_clock::now());
}

DateTime DateTime::UtcNow()
{
    return DateTime{std::chrono::system_clock::now(), std::chrono::minutes(0)};
}

DateTime DateTime::Local(std::chrono::system_clock::time_point time)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    return DateTime{time, std::chrono::minutes(local.tm_gmtoff / 60)};
}

std::string DateTime::ToString(std::string_view format) const
{
    using namespace std::chrono;
    auto shown = Time + UtcOffset;
    auto day = floor<days>(shown);
    year_month_day date{day};
    auto sinceMidnight = shown - day;
    auto millis = duration_cast<milliseconds>(sinceMidnight).count();

    std::string out;
    char buffer[32];
    auto put = [&](const char* pattern, long value)
    {
        std::snprintf(buffer, sizeof buffer, pattern, value);
        out += buffer;
    };
    for (std::size_t i = 0; i < format.size();)
    {
        std::string_view rest = format.substr(i);
        if (rest.starts_with("yyyy"))
            put("%04ld", static_cast<long>(static_cast<int>(date.year()))), i += 4;
        else if (rest.starts_with("MM"))
            put("%02ld", static_cast<long>(static_cast<unsigned>(date.month()))), i += 2;
        else if (rest.starts_with("dd"))
            put("%02ld", static_cast<long>(static_cast<unsigned>(date.day()))), i += 2;
        else if (rest.starts_with("HH"))
            put("%02ld", static_cast<long>(millis / 3'600'000)), i += 2;
        else if (rest.starts_with("mm"))
            put("%02ld", static_cast<long>(millis / 60'000 % 60)), i += 2;
        else if (rest.starts_with("ss"))
            put("%02ld", static_cast<long>(millis / 1000 % 60)), i += 2;
        else if (rest.starts_with("fff"))
            put("%03ld", static_cast<long>(millis % 1000)), i += 3;
        else if (rest.starts_with("zzz"))
        {
            long offset = static_cast<long>(UtcOffset.count());
            out += offset < 0 ? '-' : '+';
            offset = offset < 0 ? -offset : offset;
            put("%02ld", offset / 60);
            out += ':';
            put("%02ld", offset % 60);
            i += 3;
        }
        else if (rest[0] == '\\' && rest.size() > 1)
            out += rest[1], i += 2;
        else
            out += rest[0], i += 1;
    }
    return out;
}

} // namespace QN
