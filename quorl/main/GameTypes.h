#pragma once
// Every component and asset type of the game's scenes, templates and stages,
// in one list: the game registers it at start-up and so do its tools (the
// level solver), so that a tool builds the same scenes the player sees.
// Idempotent.
namespace Quorl
{

void RegisterGameTypes();

} // namespace Quorl
