#pragma once
// How serious a command failure is, and which application handler takes it.
// Server error numbers may produce values outside the named ones; those are
// handled like None.
#include <cstdint>
#include <string>

namespace QN::Network
{

enum class ErrorLevel : std::int32_t
{
    None = 0,
    Warning = 1,
    Critical = 2,
    Others = 3,
    ClientUpdate = 4,
    Maintenance = 5,
    Ban = 6,
    Inquiry = 7,
    BreakSharedKey = 8,
    AccountNotFound = 9,
};

// The name of a level, or its number when it has no name.
std::string ToString(ErrorLevel level);

} // namespace QN::Network
