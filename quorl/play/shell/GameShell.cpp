/*
 * Passes the gameplay's pulses, sounds and scene reload on to the systems that carry them out.
 * Vibrate and PlaySE make their request first and then emit their signal.
 */
#include "quorl/play/shell/GameShell.h"

#include "engine/core/SceneManager.h"
#include "quorl/sound/SoundManager.h"
#include "quorl/sound/UniVibration.h"

namespace Quorl::Game::Shell
{
namespace
{
std::function<void()>& ReloadHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

Engine::Signal<>& Vibrated()
{
    static Engine::Signal<> signal{"vibration listener"};
    return signal;
}

void Vibrate()
{
    UniVibration::Vibrate(VibrationType::Short);
    Vibrated().Emit();
}

Engine::Signal<const char*, float>& EffectPlayed()
{
    static Engine::Signal<const char*, float> signal{"sound effect listener"};
    return signal;
}

void PlaySE(const char* name, float pitch)
{
    // Without a sound manager nothing is played, but listeners are still told of the request
    // below.
    if (SoundManager* manager = SoundManager::Instance())
        manager->PlaySE(name, false, SoundManager::DefaultVolume, pitch);
    EffectPlayed().Emit(name, pitch);
}

void ReloadMainGame()
{
    // An empty function tests false and falls through to the direct load. The reference is to the
    // stored handler itself, so a handler must not replace itself while running.
    if (const auto& handler = ReloadHandler())
    {
        handler();
        return;
    }
    Engine::SceneManager::LoadScene("MainGame");
}

void SetReloadHandler(std::function<void()> handler)
{
    ReloadHandler() = std::move(handler);
}

} // namespace Quorl::Game::Shell
