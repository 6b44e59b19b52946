#pragma once
// The three kinds of sound the sound manager plays.
namespace Quorl
{

enum class SoundType
{
    BGM = 0,         // music
    SE = 1,          // sound effect
    Environment = 2, // ambient loop
};

} // namespace Quorl
