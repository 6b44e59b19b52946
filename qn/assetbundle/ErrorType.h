#pragma once
// The kinds of failure of a bundle, manifest or asset load.
#include <cstdint>
#include <string_view>

namespace QN::AssetBundle
{

enum class ErrorType : std::int32_t
{
    None = 0,         // never raised
    NotFound = 1,     // manifest request failed, or a download failed while the network is reachable
    Null = 2,         // a request finished without a bundle, manifest or asset
    Timeout = 3,      // a bundle request made no progress for longer than the time-out
    NotConnected = 4, // a download failed while the device has no network
};

std::string_view ToString(ErrorType type);

} // namespace QN::AssetBundle
