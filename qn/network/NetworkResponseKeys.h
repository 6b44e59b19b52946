#pragma once
// Names of the response headers of the game server's API.
namespace QN::Network::NetworkResponseKeys
{

inline constexpr const char* HashKey = "QNFHASH";
inline constexpr const char* ResultKey = "QNF_RESULT";

} // namespace QN::Network::NetworkResponseKeys
