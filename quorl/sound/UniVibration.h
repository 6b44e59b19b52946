#pragma once
// One call for a short haptic pulse of three strengths:
//
//   Quorl::UniVibration::Vibrate(Quorl::VibrationType::Short);
//
// Per type: a timed rumble (Short 10 ms, Middle 50 ms, Long 250 ms) and the
// id of the system sound the phone build plays instead (1519, 1102, 1350);
// any other value gives 0. This desktop build takes the timed path
// (UniAndroidVibration), a rumble on a haptic device when one is present.
#include "quorl/sound/VibrationType.h"

namespace Quorl
{

class UniVibration
{
public:
    static void Vibrate(VibrationType vibrationType = VibrationType::Middle);

    // The table: milliseconds when `isAndroid`, else the system sound id.
    static int GetVibrationValue(VibrationType vibrationType, bool isAndroid);

private:
    static void VibrateAndroid(VibrationType vibrationType);
};

// The phone build's system-sound service. The desktop build has none: the
// call does nothing here.
struct UniIosAudioService
{
    static void PlaySystemSound(int n);
};

} // namespace Quorl
