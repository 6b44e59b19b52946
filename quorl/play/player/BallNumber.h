#pragma once
// The ball values 2 … 2048; a value's number is its index in BallDataList.
#include <string>

namespace Quorl::Game::Player
{

enum class BallNumber
{
    Number2 = 0,
    Number4 = 1,
    Number8 = 2,
    Number16 = 3,
    Number32 = 4,
    Number64 = 5,
    Number128 = 6,
    Number256 = 7,
    Number512 = 8,
    Number1024 = 9,
    Number2048 = 10,
};

constexpr int BallNumberCount = 11;

// The value's name ("Number16").
const char* ToString(BallNumber number);
// The name without "Number" ("16"), as drawn on the ball.
std::string BallNumberLabel(BallNumber number);
// The next value; 2048 stays 2048.
BallNumber NextBallNumber(BallNumber number);
// The number the value stands for (2, 4, …, 2048).
int BallNumberValue(BallNumber number);
// Pitch of the merge sound that makes `result`: 1 for the first merge (4),
// two semitones higher for each doubling, so a merge chain climbs.
float MergeSoundPitch(BallNumber result);

} // namespace Quorl::Game::Player
