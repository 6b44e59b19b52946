/*
 * Plays rumble pulses through SDL haptics and counts each request, whether or not a device can
 * play it. The methods share one record, created on first use. The device is looked for at the
 * first Vibrate outside headless mode, so HasHapticDevice stays false until then.
 */
#include "audio/UniAndroidVibration.h"

#include <SDL.h>

#include "engine/app/Application.h"
#include "engine/core/Log.h"

namespace Quorl
{
namespace
{

struct Haptics
{
    bool probed = false;
    SDL_Haptic* device = nullptr;
    int pulses = 0;
    int lastDuration = 0;

    ~Haptics()
    {
        // The device has to be closed before its subsystem shuts down.
        if (device)
            SDL_HapticClose(device);
        if (probed)
            SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }

    // Opens the first device that can rumble. Headless runs have no player
    // holding a device, so they never open one.
    void Probe()
    {
        if (probed || Engine::Application::IsHeadless())
            return;
        // Set before the attempt, so a failed search is not repeated at each pulse.
        probed = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0)
        {
            Engine::Log::Info("Haptics unavailable: {}", SDL_GetError());
            return;
        }
        // Stops at the first device that can rumble; those rejected on the way are closed again.
        for (int i = 0; i < SDL_NumHaptics() && !device; ++i)
        {
            SDL_Haptic* candidate = SDL_HapticOpen(i);
            if (candidate && SDL_HapticRumbleSupported(candidate) == SDL_TRUE &&
                SDL_HapticRumbleInit(candidate) == 0)
                device = candidate;
            else if (candidate)
                SDL_HapticClose(candidate);
        }
        if (device)
            Engine::Log::Info("Haptic pulses on '{}'", SDL_HapticName(SDL_HapticIndex(device)));
    }
};

Haptics& State()
{
    static Haptics haptics;
    return haptics;
}

} // namespace

void UniAndroidVibration::Vibrate(int milliseconds)
{
    Haptics& haptics = State();
    ++haptics.pulses;
    haptics.lastDuration = milliseconds;
    haptics.Probe();
    // A length of zero or less is counted but not played: cast to Uint32, -1 would become
    // 4294967295.
    if (haptics.device && milliseconds > 0)
        SDL_HapticRumblePlay(haptics.device, 0.75f, static_cast<Uint32>(milliseconds));
}

int UniAndroidVibration::PulseCount()
{
    return State().pulses;
}

int UniAndroidVibration::LastDuration()
{
    return State().lastDuration;
}

bool UniAndroidVibration::HasHapticDevice()
{
    return State().device != nullptr;
}

void UniAndroidVibration::ResetPulses()
{
    State().pulses = 0;
    State().lastDuration = 0;
}

} // namespace Quorl
