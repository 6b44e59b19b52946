#pragma once
// What start-up found out about the preference store, told to the player
// once, when the boot scene runs: a damaged store that was set aside and
// replaced by a fresh one (a message popup; the game goes on from stage 1),
// a store opened read-only (a popup: progress will not be kept), or no
// store at all (the start-up problem screen; the boot stops there, as
// no progress could be kept).
#include <string>

namespace Quorl::StoreNotice
{

// The damaged store is kept at `keptAs`.
void KeptAside(const std::string& keptAs);
// No store could be opened, for `reason`.
void Unavailable(const std::string& reason);
// The store was opened read-only, for `reason`: the game plays, nothing is kept.
void ReadOnly(const std::string& reason);
std::string ReadOnlyMessage(const std::string& reason);

// From start-up on: a save that fails (a full disk) is told to the player at
// once and retried every `retrySeconds` (wall clock) until it succeeds,
// which is told too.
inline constexpr float RetrySeconds = 5.f;
void WatchSaves(float retrySeconds = RetrySeconds);
std::string SaveFailedMessage(const std::string& reason);
inline constexpr const char* SaveRecoveredMessage = "Progress is saved again.";

// Shows what is pending and forgets it. False when the boot must not go on.
bool ShowPending();
// The popup text for a store kept at `keptAs`.
std::string KeptAsideMessage(const std::string& keptAs);

} // namespace Quorl::StoreNotice
