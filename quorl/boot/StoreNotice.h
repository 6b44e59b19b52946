#pragma once
// What start-up found out about the preference store, told to the player
// once, when the boot scene runs: a damaged store that was set aside and
// replaced by a fresh one (a message popup; the game goes on from stage 1),
// or no store at all (the start-up problem screen; the boot stops there, as
// no progress could be kept).
#include <string>

namespace Quorl::StoreNotice
{

// The damaged store is kept at `keptAs`.
void KeptAside(const std::string& keptAs);
// No store could be opened, for `reason`.
void Unavailable(const std::string& reason);

// Shows what is pending and forgets it. False when the boot must not go on.
bool ShowPending();
// The popup text for a store kept at `keptAs`.
std::string KeptAsideMessage(const std::string& keptAs);

} // namespace Quorl::StoreNotice
