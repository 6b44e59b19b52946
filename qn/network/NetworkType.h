#pragma once
// The deployment environment, the URL scheme and the client platform.
#include <cstdint>
#include <string>

namespace QN::Network
{

enum class NetworkType : std::int32_t
{
    VM = 0,
    Dev = 1,
    Test = 2,
    QualityAssurance = 3,
    Staging = 4,
    Production = 5,
};

// The value's name is the scheme text ("Http", "Https").
enum class ProtocolType : std::int32_t
{
    Http = 0,
    Https = 1,
};

enum class PlatformType : std::int32_t
{
    Others = -1,
    Unknown = 0,
    IOS = 1,
    Android = 2,
    Kindle = 3,
};

std::string ToString(NetworkType type);
std::string ToString(ProtocolType type);

} // namespace QN::Network
