#pragma once
// Timed haptic pulses. On the desktop a pulse is a rumble of that length on
// the first haptic device the engine finds (a game pad, a touch device), opened on
// first use; without one nothing is felt. Every pulse is counted either way,
// so tests and the debug overlay can read what the game asked for.
namespace Quorl
{

class UniAndroidVibration
{
public:
    static void Vibrate(int milliseconds);

    // Pulses asked for since start (or the last ResetPulses).
    static int PulseCount();
    // Duration of the latest pulse in milliseconds (0 before the first).
    static int LastDuration();
    // Whether pulses reach a device.
    static bool HasHapticDevice();
    static void ResetPulses();
};

} // namespace Quorl
