#pragma once
// Whether the device can reach a network: some interface other than loopback is
// up and has an address. Tests and tools can force the answer.
#include <optional>

namespace Engine::Reachability
{

bool IsReachable();
// Forces IsReachable() to `value`; std::nullopt returns to asking the system.
void SetOverride(std::optional<bool> value);
std::optional<bool> Override();

} // namespace Engine::Reachability
