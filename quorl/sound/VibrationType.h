#pragma once
// Strengths of a haptic pulse.
namespace Quorl
{

enum class VibrationType
{
    Short = 0,
    Middle = 1,
    Long = 2,
};

} // namespace Quorl
