/*
 * Turns a pulse strength into a number and hands it to the Android vibration call. The public
 * entry point takes the timed path, so the sound ids are reached only by a caller passing
 * `isAndroid` as false.
 */
#include "quorl/sound/UniVibration.h"

#include "quorl/sound/UniAndroidVibration.h"

namespace Quorl
{

void UniVibration::Vibrate(VibrationType vibrationType)
{
    VibrateAndroid(vibrationType);
}

void UniVibration::VibrateAndroid(VibrationType vibrationType)
{
    UniAndroidVibration::Vibrate(GetVibrationValue(vibrationType, true));
}

int UniVibration::GetVibrationValue(VibrationType vibrationType, bool isAndroid)
{
    switch (vibrationType)
    {
    case VibrationType::Short:
        return isAndroid ? 10 : 1519;
    case VibrationType::Middle:
        return isAndroid ? 50 : 1102;
    case VibrationType::Long:
        return isAndroid ? 250 : 1350;
    }
    return 0;
}

void UniIosAudioService::PlaySystemSound(int) {}

} // namespace Quorl
