/*
 * Forwards vibration requests to the engine's haptics and keeps a process-wide tally of them.
 * Vibrate writes the tally, the getters read it and ResetPulses clears it.
 */
#include "quorl/sound/UniAndroidVibration.h"

#include "engine/input/Haptics.h"

namespace Quorl
{
namespace
{

struct Pulses
{
    int count = 0;
    int lastDuration = 0;
};

Pulses& State()
{
    static Pulses pulses;
    return pulses;
}

} // namespace

void UniAndroidVibration::Vibrate(int milliseconds)
{
    Pulses& pulses = State();
    // Recorded before the rumble, so the tally doesn't depend on a device being present.
    ++pulses.count;
    pulses.lastDuration = milliseconds;
    Engine::Haptics::Rumble(milliseconds);
}

int UniAndroidVibration::PulseCount()
{
    return State().count;
}

int UniAndroidVibration::LastDuration()
{
    return State().lastDuration;
}

bool UniAndroidVibration::HasHapticDevice()
{
    return Engine::Haptics::HasDevice();
}

void UniAndroidVibration::ResetPulses()
{
    State().count = 0;
    State().lastDuration = 0;
}

} // namespace Quorl
