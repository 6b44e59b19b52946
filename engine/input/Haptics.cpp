/*
 * Opens a rumble device lazily and plays pulses on it. Rumble probes through the one shared
 * Device, which keeps the open handle until static destruction.
 */
#include "engine/input/Haptics.h"

#include <SDL.h>

#include "engine/app/Application.h"
#include "engine/core/Log.h"

namespace Engine
{
namespace
{

struct Device
{
    bool probed = false;
    SDL_Haptic* device = nullptr;

    ~Device()
    {
        // The handle is closed before the haptic subsystem it belongs to is shut down.
        if (device)
            SDL_HapticClose(device);
        if (probed)
            SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }

    // Opens the first device that can rumble. Headless runs have no player
    // holding a device, so they never open one.
    void Probe()
    {
        if (probed || Application::IsHeadless())
            return;
        // Set before the attempt, so a failed start or a search without a match is logged or made
        // once and not repeated on later rumbles.
        probed = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0)
        {
            Log::Info("Haptics unavailable: {}", SDL_GetError());
            return;
        }
        // Stops at the first device that passes both rumble checks; one that opens but fails them
        // is closed again.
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
            Log::Info("Haptic pulses on '{}'", SDL_HapticName(SDL_HapticIndex(device)));
    }
};

Device& State()
{
    static Device device;
    return device;
}

} // namespace

void Haptics::Rumble(int milliseconds)
{
    Device& haptics = State();
    haptics.Probe();
    if (haptics.device && milliseconds > 0)
        SDL_HapticRumblePlay(haptics.device, 0.75f, static_cast<Uint32>(milliseconds));
}

bool Haptics::HasDevice()
{
    return State().device != nullptr;
}

} // namespace Engine
