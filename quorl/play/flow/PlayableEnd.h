#pragma once
// A playable ad's end: with --playable-stages N the NEXT of stage N ends the
// play on the host's install card (the ad page's) instead of opening stage N+1.
namespace Quorl::Game::PlayableEnd
{

void RegisterFlag();
// True, and the host told ("playable-end"), when NEXT on `stageId` ends the play.
bool EndsAfter(int stageId);

} // namespace Quorl::Game::PlayableEnd
