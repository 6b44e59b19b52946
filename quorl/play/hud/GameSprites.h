#pragma once
// The in-game UI's icons, drawn once in code from distance fields and added
// to the texture library by name (white, so an Image's colour tints them):
//   "Game/Disc"    a round button or dot
//   "Game/Arrow"   the power gauge, pointing up (fills from the bottom)
//   "Game/Hand"    the tutorial's hand, index finger up, outlined
//   "Game/Restart" a circular arrow
namespace Quorl::Game::UI
{

inline constexpr const char* DiscSprite = "Game/Disc";
inline constexpr const char* ArrowSprite = "Game/Arrow";
inline constexpr const char* HandSprite = "Game/Hand";
inline constexpr const char* RestartSprite = "Game/Restart";

// Idempotent.
void RegisterGameSprites();

} // namespace Quorl::Game::UI
