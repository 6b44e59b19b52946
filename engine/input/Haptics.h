#pragma once
// Rumble on the first haptic device the platform finds (a game pad, a touch
// device), opened on first use. Headless runs never open one; without a
// device a rumble does nothing.
namespace Engine
{

struct Haptics
{
    // A rumble of this many milliseconds at three-quarter strength; 0 or less
    // only probes for a device.
    static void Rumble(int milliseconds);
    // Whether a device was found (probed on the first rumble).
    static bool HasDevice();

    Haptics() = delete;
};

} // namespace Engine
