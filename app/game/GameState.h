#pragma once
// The phases of one stage.
namespace Quorl
{

enum class GameState
{
    Start = 0,           // the main game scene is loading
    Main = 1,            // the shot has been fired
    GameOver = 2,        // kept for completeness: the game never enters it
    GameClear = 3,       // the ball is in the hole
    EndInterstitial = 4, // the advertisement after the clear is over or skipped
};

} // namespace Quorl
