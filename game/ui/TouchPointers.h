#pragma once
// Hands the input module's touches (device or scripted timeline) to the UI's
// pointer routing every frame, before the UI dispatches its queue, so the
// restart, next and popup buttons answer touches and mouse clicks. The
// engine's UI pass dispatches queued pointer events but queues none from the
// touches itself; drop this once it does.
namespace Quorl::Game::UI
{

// Registers the "game-touch-pointers" module (idempotent).
void RegisterTouchPointers();

} // namespace Quorl::Game::UI
