#pragma once
// Sound quality levels of the audio middleware's assets; nothing reads them yet.
namespace Quorl
{

enum class QualityLevels
{
    CUELow = 0,
    CUEMidium = 1,
};

} // namespace Quorl
