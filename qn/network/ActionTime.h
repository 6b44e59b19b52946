#pragma once
// The local time text of a request's `atime`: "yyyyMMdd" "t" "HHmmss"
// "±hh:mm" "fff", for example 20240131t235959+09:00123.
#include <chrono>
#include <string>

namespace QN::Network
{

std::string FormatActionTime(std::chrono::system_clock::time_point now);

} // namespace QN::Network
