/*
 * Derives a ball value's name, label, successor, number and merge pitch from its enum index, so
 * the enum must stay consecutive from zero and in step with the name table.
 */
#include "quorl/play/player/BallNumber.h"

#include <algorithm>
#include <cmath>

#include <array>
#include <string_view>

namespace Quorl::Game::Player
{
namespace
{
constexpr std::array<const char*, BallNumberCount> Names = {
    "Number2",   "Number4",   "Number8",   "Number16",   "Number32",   "Number64",
    "Number128", "Number256", "Number512", "Number1024", "Number2048",
};
}

const char* ToString(BallNumber number)
{
    const int index = static_cast<int>(number);
    // A value cast from outside the range yields "Number?" instead of reading past the table.
    return index >= 0 && index < BallNumberCount ? Names[static_cast<std::size_t>(index)] : "Number?";
}

std::string BallNumberLabel(BallNumber number)
{
    std::string name = ToString(number);
    constexpr std::string_view prefix = "Number";
    if (name.starts_with(prefix))
        name.erase(0, prefix.size());
    return name;
}

BallNumber NextBallNumber(BallNumber number)
{
    if (number == BallNumber::Number2048)
        return number;
    return static_cast<BallNumber>(static_cast<int>(number) + 1);
}

int BallNumberValue(BallNumber number)
{
    // Index 3 gives 2 << 3 = 16.
    return 2 << static_cast<int>(number);
}

float MergeSoundPitch(BallNumber result)
{
    // Number2 is clamped to zero steps and so to pitch 1; Number16 is two steps up, 2^(4/12),
    // about 1.26.
    const int steps = std::max(0, static_cast<int>(result) - static_cast<int>(BallNumber::Number4));
    return std::exp2(2.f * static_cast<float>(steps) / 12.f);
}

} // namespace Quorl::Game::Player
